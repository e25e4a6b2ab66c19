#include "host/terminal/screen_renderer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kq {
namespace {

// A renderer that has drawn a blank 07 screen once, with the cursor at 1,1.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override { Settle(); }
  void Settle() {
    std::string ignored;
    renderer.Render(video, ignored);
  }
  std::string Render() {
    std::string out;
    renderer.Render(video, out);
    return out;
  }
  ScreenRenderer renderer{ColourMode::Colour, CursorStyleKind::Decscusr};
  VideoState video;
};

TEST_F(RendererTest, NothingChangedWritesNothing) {
  EXPECT_EQ(Render(), "");
  video.At(5, 5).ch = 'Q';
  Render();
  EXPECT_EQ(Render(), "");
}

TEST_F(RendererTest, WritesOnlyTheChangedCellThenPutsTheCursorBack) {
  video.At(10, 5).ch = 'X';
  EXPECT_EQ(Render(), "\x1b[5;10HX\x1b[H");
}

TEST_F(RendererTest, AdjacentChangesAreOneRunWithOnlyTheChangedSgrParts) {
  video.At(1, 2) = {'A', 0x07};
  video.At(2, 2) = {'B', 0x17};  // background becomes blue
  video.At(3, 2) = {'C', 0x1F};  // foreground becomes white
  video.cursorCol = 4;
  video.cursorRow = 2;
  EXPECT_EQ(Render(), "\x1b[2;1HA\x1b[44mB\x1b[97mC");
}

TEST_F(RendererTest, ShortGapsAreRewrittenLongGapsSkipped) {
  video.At(1, 3).ch = 'X';
  video.At(3, 3).ch = 'Y';   // one unchanged blank between: rewritten
  video.At(20, 3).ch = 'Z';  // 16 unchanged cells: cursor forward
  video.cursorCol = 21;
  video.cursorRow = 3;
  EXPECT_EQ(Render(), "\x1b[3;1HX Y\x1b[16CZ");
}

TEST_F(RendererTest, Cp437BytesBecomeTheirUnicodeCharacters) {
  video.At(1, 1).ch = 0xC9;  // double top-left corner
  video.At(2, 1).ch = 0x01;  // smiling face
  video.At(3, 1).ch = 0x00;  // blank
  video.At(4, 1).ch = 0xE1;  // sharp s
  video.At(3, 1).attr = 0x70;
  video.cursorCol = 5;
  EXPECT_EQ(Render(),
            "\xE2\x95\x94\xE2\x98\xBA\x1b[30;47m \x1b[37;40m\xC3\x9F");
}

// Another character set's table: its bytes, including in the cells
// rewritten to bridge a short gap.
TEST(ScreenRenderer, WritesTheGlyphsOfTheTableItIsGiven) {
  const GlyphTable ascii = *GlyphsForCharset("ANSI_X3.4-1968");
  ScreenRenderer renderer(ColourMode::Colour, CursorStyleKind::Decscusr,
                          BrightText::Aixterm, ascii);
  VideoState video;
  std::string out;
  renderer.Render(video, out);
  video.At(1, 2).ch = 0xC9;
  video.At(2, 2).ch = 0xCD;
  video.At(4, 2).ch = 0xBB;
  video.At(1, 3).ch = 0xBA;
  video.At(3, 2).ch = 0xCD;
  renderer.Render(video, out);
  video.At(1, 2).ch = 0xC8;
  video.At(4, 2).ch = 0xBC;  // two unchanged cells between: rewritten
  video.cursorCol = 5;
  video.cursorRow = 2;
  out.clear();
  renderer.Render(video, out);
  EXPECT_EQ(out, "\x1b[2;1H+==+");
}

// Glyphs of every length a table may hold, the longest beyond the slots the
// renderer copies whole, come out whole and in order.
TEST(ScreenRenderer, GlyphsOfAnyLengthComeOutWhole) {
  for (const std::string longest : {"12345678", "123456789"}) {
    GlyphTable table = *GlyphsForCharset("ANSI_X3.4-1968");
    table[0xB0] = "";
    table[0xB1] = "\xC3\x9F";
    table[0xB2] = longest;
    ScreenRenderer renderer(ColourMode::Colour, CursorStyleKind::Decscusr,
                            BrightText::Aixterm, table);
    VideoState video;
    std::string out;
    renderer.Render(video, out);
    const uint8_t row[] = {0xB2, 'a', 0xB0, 0xB1, 0xB2, 0xB2, 'z'};
    for (size_t i = 0; i < sizeof row; ++i)
      video.At(static_cast<int>(i) + 1, 1).ch = row[i];
    video.cursorCol = 8;
    out.clear();
    renderer.Render(video, out);
    EXPECT_EQ(out, longest + "a\xC3\x9F" + longest + longest + "z")
        << longest;
  }
}

TEST_F(RendererTest, CursorShapeAndVisibilityFollowTheVideoState) {
  // The first frame set the underline cursor and showed it.
  renderer.Invalidate();
  const std::string first = Render();
  EXPECT_NE(first.find("\x1b[3 q"), std::string::npos);
  EXPECT_NE(first.find("\x1b[?25h"), std::string::npos);

  video.cursorShape = CursorShape::Hidden;
  video.cursorCol = 7;
  video.cursorRow = 9;
  EXPECT_EQ(Render(), "\x1b[?25l\x1b[9;7H");
  video.cursorShape = CursorShape::Block;
  EXPECT_EQ(Render(), "\x1b[2 q\x1b[?25h");
  video.cursorShape = CursorShape::HalfBlock;
  EXPECT_EQ(Render(), "\x1b[1 q");
}

TEST(ScreenRenderer, LinuxConsoleCursorShapes) {
  ScreenRenderer renderer(ColourMode::Colour, CursorStyleKind::LinuxConsole);
  VideoState video;
  std::string out;
  renderer.Render(video, out);
  EXPECT_NE(out.find("\x1b[?2c"), std::string::npos);
  video.cursorShape = CursorShape::HalfBlock;
  out.clear();
  renderer.Render(video, out);
  EXPECT_EQ(out, "\x1b[?4c");
}

TEST(ScreenRenderer, FullFrameDrawsEveryCellAndInvalidateRepeatsIt) {
  ScreenRenderer renderer(ColourMode::Colour, CursorStyleKind::None);
  VideoState video;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int col = 1; col <= kScreenCols; ++col)
      video.At(col, row).ch = static_cast<uint8_t>('A' + (col + row) % 26);
  std::string first;
  renderer.Render(video, first);
  // Each row is one run starting with a cursor move; the letters of every
  // cell are there in order.
  std::string letters;
  for (size_t i = 0; i < first.size(); ++i) {
    if (first[i] == '\x1b') {
      while (i < first.size() && !isalpha(static_cast<unsigned char>(first[i])))
        ++i;
      continue;
    }
    letters += first[i];
  }
  ASSERT_EQ(letters.size(), 2000u);
  EXPECT_EQ(letters[0], 'A' + 2);
  EXPECT_EQ(letters[1999], 'A' + (80 + 25) % 26);

  renderer.Invalidate();
  std::string again;
  renderer.Render(video, again);
  EXPECT_EQ(again, first);
}

struct SgrCase {
  ColourMode mode;
  uint8_t attr;
  const char* sgr;
};

TEST(ScreenRenderer, AttributesMapToSgr) {
  const SgrCase cases[] = {
      {ColourMode::Colour, 0x07, "0;37;40"},    // light grey on black
      {ColourMode::Colour, 0x1F, "0;97;44"},    // white on blue
      {ColourMode::Colour, 0xCE, "0;5;93;41"},  // blinking yellow on red
      {ColourMode::Colour, 0x5E, "0;93;45"},    // yellow on magenta
      {ColourMode::Colour, 0x30, "0;30;46"},    // black on cyan
      {ColourMode::Colour, 0x62, "0;32;43"},    // green on brown
      {ColourMode::Colour, 0x18, "0;90;44"},    // dark grey on blue
      {ColourMode::Monochrome, 0x07, "0"},
      {ColourMode::Monochrome, 0x0F, "0;1"},
      {ColourMode::Monochrome, 0x70, "0;7"},
      {ColourMode::Monochrome, 0x01, "0;4"},  // underline, as on a mono card
      {ColourMode::Monochrome, 0x00, "0;8"},  // invisible
      {ColourMode::Monochrome, 0x77, "0;8"},
      {ColourMode::Monochrome, 0x8F, "0;1;5"},
      {ColourMode::Monochrome, 0x1F, "0;1"},  // white on blue reads as bright
  };
  for (const SgrCase& c : cases) {
    ScreenRenderer renderer(c.mode, CursorStyleKind::None);
    EXPECT_EQ(renderer.SgrFor(c.attr), c.sgr) << std::hex << int(c.attr);
  }
}

TEST(ScreenRenderer, BrightAsBoldTurnsBoldOffAgain) {
  ScreenRenderer renderer(ColourMode::Colour, CursorStyleKind::None,
                          BrightText::Bold);
  EXPECT_EQ(renderer.SgrFor(0x1F), "0;1;37;44");
  VideoState video;
  std::string out;
  renderer.Render(video, out);
  video.At(1, 1).attr = 0x1F;
  video.At(2, 1).attr = 0x17;
  video.cursorCol = 3;
  out.clear();
  renderer.Render(video, out);
  EXPECT_EQ(out, "\x1b[1;44m \x1b[22m ");
}

TEST(ScreenRenderer, MonochromeChangesResetAndRestate) {
  ScreenRenderer renderer(ColourMode::Monochrome, CursorStyleKind::None);
  VideoState video;
  std::string out;
  renderer.Render(video, out);
  video.At(1, 1).attr = 0x70;
  video.At(2, 1).attr = 0x0F;
  video.cursorCol = 3;
  out.clear();
  renderer.Render(video, out);
  EXPECT_EQ(out, "\x1b[0;7m \x1b[0;1m ");
}

TEST(TooSmallNotice, NamesTheSizeAndWrapsToTheWidth) {
  const std::string notice = TooSmallNotice(30, 10);
  EXPECT_NE(notice.find("this one is 30 x 10."), std::string::npos);
  const std::string text = notice.substr(notice.rfind('\x1b'));
  std::istringstream lines(text.substr(text.find('h') + 1));
  std::string line, joined;
  int count = 0;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_LE(line.size(), 30u) << line;
    joined += (joined.empty() ? "" : " ") + line;
    ++count;
  }
  EXPECT_GT(count, 2);
  EXPECT_EQ(joined,
            "Keyquill needs a terminal of at least 80 columns and 25 rows; "
            "this one is 30 x 10. Please make it larger.");
  EXPECT_EQ(joined, TooSmallMessage(30, 10));
  // The reminder is the same lines again, from the start of the next line.
  EXPECT_EQ(TooSmallReminder(30, 10), "\r\n" + text.substr(text.find('h') + 1));
}

}  // namespace
}  // namespace kq

namespace kq {
namespace {

// Rows 2-6 of a screen hold row2 ... row6 (in 07), or, moved up a row,
// row3 ... row6 and a blank row 6.
VideoState Rows(bool moved) {
  VideoState v;
  for (int row = 2; row <= 6; ++row) {
    const std::string text = "row" + std::to_string(moved ? row + 1 : row);
    if (moved && row == 6) continue;
    for (size_t i = 0; i < text.size(); ++i)
      v.At(1 + static_cast<int>(i), row).ch = static_cast<uint8_t>(text[i]);
  }
  return v;
}

TEST(RendererScroll, AMovedBandIsScrolledInItsRegionWhereTheTerminalCan) {
  ScrollCaps caps;
  caps.region = true;
  caps.up = "\n";
  caps.down = "\x1bM";
  caps.blankInBackground = true;
  struct Case {
    ScrollCaps caps;
    bool moved;
    const char* bytes;
  } cases[] = {
      // Up: region (down to the blank row 7, which moves up too), a line
      // feed at its bottom, the whole screen again.
      {caps, true, "\x1b[2;7r\x1b[7H\n\x1b[r\x1b[H"},
      // Down (back again): a reverse index at its top; row 2 drawn after.
      {caps, false, "\x1b[2;6r\x1b[2H\x1bM\x1b[r\x1b[2;1Hrow2\x1b[H"},
      // No scroll region: the rows are rewritten.
      {ScrollCaps(), true,
       "\x1b[2;4H3\x1b[3;4H4\x1b[4;4H5\x1b[5;4H6\x1b[6;1H    \x1b[H"},
  };
  for (const Case& c : cases) {
    ScreenRenderer r(ColourMode::Colour, CursorStyleKind::None,
                     BrightText::Aixterm, Utf8Glyphs(), c.caps);
    std::string out;
    r.Render(Rows(!c.moved), out);
    out.clear();
    r.Render(Rows(c.moved), out);
    EXPECT_EQ(out, c.bytes);
  }
}

}  // namespace
}  // namespace kq
