// The screen as the page receives it: only what changed, and a page that
// follows the commands ends up with the program's screen.
#include "host/web/screen_encoder.h"

#include <gtest/gtest.h>

#include <random>

#include "host/shared/cp437.h"

namespace kq::web {
namespace {

// The page's side, as keyquill.js reads the commands: cells, pen, cursor.
struct PageModel {
  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells{};
  int col = 1, row = 1;
  uint8_t attr = 0x07;
  CursorShape shape = CursorShape::Underline;
  std::vector<std::string> spoken;

  void Apply(const std::string& m) {
    for (size_t i = 0; i < m.size();) {
      const auto c = static_cast<unsigned char>(m[i]);
      if (c == kMovePen) {
        col = m[i + 1] - 32;
        row = m[i + 2] - 32;
        i += 3;
      } else if (c == kPenColours) {
        attr = static_cast<uint8_t>(std::stoi(m.substr(i + 1, 2), nullptr, 16));
        i += 3;
      } else if (c == kCursorShape) {
        shape = static_cast<CursorShape>(m[i + 1] - '0');
        i += 2;
      } else if (c == kRecolour) {
        for (int n = m[i + 1] - 32; n > 0; --n, ++col)
          cells[row - 1][col - 1].attr = attr;
        i += 2;
      } else if (c == kScrollRows) {
        const int top = m[i + 1] - 33, bottom = m[i + 2] - 33;
        const int shift = m[i + 3] - 57;
        ASSERT_NE(shift, 0);
        ASSERT_LE(0, top);
        ASSERT_LT(bottom, kScreenRows);
        if (shift > 0)
          for (int r = top; r <= bottom - shift; ++r)
            cells[r] = cells[r + shift];
        else
          for (int r = bottom; r >= top - shift; --r)
            cells[r] = cells[r + shift];
        i += 4;
      } else if (c == kUtterance) {
        size_t j = i + 1;
        while (j < m.size() && (m[j] < 1 || m[j] > 8) && m[j] != kRecolour &&
               m[j] != kScrollRows)
          ++j;
        spoken.push_back(m.substr(i + 1, j - i - 1));
        i = j;
      } else {
        ASSERT_GT(c, 8) << "unknown command at " << i;
        // One UTF-8 character is one cell.
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const std::string ch = m.substr(i, len);
        int byte = -1;
        for (int b = 0; b < 256; ++b)
          if (Cp437ToUtf8(static_cast<uint8_t>(b)) == ch && b != 0) byte = b;
        ASSERT_GE(byte, 0) << ch;
        ASSERT_LE(col, kScreenCols);
        cells[row - 1][col - 1] = Cell{static_cast<uint8_t>(byte), attr};
        ++col;
        i += len;
      }
    }
  }
};

TEST(ScreenEncoderTest, AKeyTypedWhereThePenIsCostsItsCharacter) {
  ScreenEncoder encoder;
  VideoState v;
  std::string out;
  encoder.Encode(v, out);
  EXPECT_EQ(out, "");  // the page starts blank in 07 with the pen at 1,1

  v.At(10, 5) = Cell{'a', 0x1E};
  v.cursorCol = 11;
  v.cursorRow = 5;
  encoder.Encode(v, out);
  EXPECT_EQ(out,
            "\x01*%\x02"
            "1ea");  // pen to 10,5, colours 1E, "a"

  out.clear();
  v.At(11, 5) = Cell{'s', 0x1E};
  v.cursorCol = 12;
  encoder.Encode(v, out);
  EXPECT_EQ(out, "s");  // the next one follows on; the cursor with it

  v.At(12, 5) = v.At(13, 5) = Cell{' ', 0x1E};
  encoder.Encode(v, out);
  out.clear();
  v.At(14, 5) = Cell{'d', 0x1E};  // two unchanged cells in its colours
  v.cursorShape = CursorShape::Hidden;
  encoder.Encode(v, out);
  EXPECT_EQ(out,
            "  d\x01,%\x03"
            "3");  // written over; cursor back to 12

  out.clear();
  encoder.Encode(v, out);
  EXPECT_EQ(out, "");

  // A highlight bar leaves a row and lands on the next: colours only.
  for (int col = 20; col < 30; ++col) {
    v.At(col, 9) = Cell{'x', 0x70};
    v.At(col, 10).ch = 'y';
  }
  encoder.Encode(v, out);
  out.clear();
  for (int col = 20; col < 30; ++col) {
    v.At(col, 9).attr = 0x07;
    v.At(col, 10).attr = 0x70;
  }
  encoder.Encode(v, out);
  EXPECT_EQ(out,
            "\x01"
            "4)\x0b*\x01"
            "4*\x02"
            "70\x0b*\x01,%");
}

// A bar recoloured, then on its row a gap of unchanged cells before a new
// letter: a short gap in the pen's colours is written again from where the
// recolour left the pen, a longer one or one in other colours is jumped.
TEST(ScreenEncoderTest, ARecolourThenAShortUnchangedGapOnItsRow) {
  // Pen to 1,4, colours 70, three cells recoloured; then what follows.
  const std::string bar = std::string("\x01!$\x02") + "70\x0b#";
  const struct {
    int gap;
    uint8_t gapAttr;
    const char* after;
  } cases[] = {
      {1, 0x70, "dF"},       // "d" written again
      {2, 0x70, "deF"},      // "de" written again
      {3, 0x70, "\x01'$F"},  // three: the pen moves to column 7
      {1, 0x07, "\x01%$F"},  // in other colours: the pen moves
  };
  for (const auto& c : cases) {
    ScreenEncoder encoder;
    PageModel page;
    VideoState v;
    for (int col = 1; col <= 8; ++col)
      v.At(col, 4) = Cell{static_cast<uint8_t>('a' + col - 1), 0x07};
    for (int col = 4; col < 4 + c.gap; ++col) v.At(col, 4).attr = c.gapAttr;
    v.cursorCol = 20;
    std::string out;
    encoder.Encode(v, out);
    page.Apply(out);
    out.clear();
    for (int col = 1; col <= 3; ++col) v.At(col, 4).attr = 0x70;
    v.At(4 + c.gap, 4) = Cell{'F', 0x70};
    v.cursorCol = 5 + c.gap;
    v.cursorRow = 4;
    encoder.Encode(v, out);
    EXPECT_EQ(out, bar + c.after) << c.gap;
    page.Apply(out);
    EXPECT_EQ(page.cells, v.cells) << c.gap;
  }
}

TEST(ScreenEncoderTest, ThePageFollowingTheCommandsHasTheScreen) {
  std::mt19937 random(15);
  ScreenEncoder encoder;
  PageModel page;
  VideoState v;
  for (int frame = 0; frame < 200; ++frame) {
    // A few changed runs, sometimes a whole new screen, every byte value.
    const int runs = frame % 50 == 0 ? 400 : static_cast<int>(random() % 6);
    for (int r = 0; r < runs; ++r) {
      const int row = 1 + static_cast<int>(random() % kScreenRows);
      const int col = 1 + static_cast<int>(random() % kScreenCols);
      const int len = 1 + static_cast<int>(random() % 12);
      const auto attr =
          static_cast<uint8_t>(random() % 3 == 0 ? random() : 0x1F);
      for (int c = col; c <= std::min(kScreenCols, col + len); ++c)
        v.At(c, row) = Cell{static_cast<uint8_t>(random()), attr};
    }
    // Now and then a band of rows scrolls, as a window's text does.
    if (frame % 7 == 3) {
      const int top = static_cast<int>(random() % 20);
      const int bottom = top + 3 + static_cast<int>(random() % (22 - top));
      const int shift = 1 + static_cast<int>(random() % 3);
      auto& cells = v.cells;
      if (random() % 2)
        for (int r = top; r + shift <= bottom; ++r) cells[r] = cells[r + shift];
      else
        for (int r = bottom; r - shift >= top; --r) cells[r] = cells[r - shift];
    }
    v.cursorCol = 1 + static_cast<int>(random() % kScreenCols);
    v.cursorRow = 1 + static_cast<int>(random() % kScreenRows);
    v.cursorShape = static_cast<CursorShape>(random() % 4);
    std::string out;
    encoder.Encode(v, out);
    page.Apply(out);
    if (HasFatalFailure()) return;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenCols; ++col) {
        // NUL shows as the blank it is: the same on the page.
        Cell want = v.At(col, row);
        if (want.ch == 0) want.ch = ' ';
        ASSERT_EQ(page.cells[row - 1][col - 1], want)
            << "frame " << frame << " at " << col << "," << row;
      }
    }
    ASSERT_EQ(page.col, v.cursorCol) << frame;
    ASSERT_EQ(page.row, v.cursorRow) << frame;
    ASSERT_EQ(page.shape, v.cursorShape) << frame;
  }
}

TEST(ScreenEncoderTest, ABandOfRowsMovedUpIsOneScrollAndTheNewRow) {
  ScreenEncoder encoder;
  VideoState v;
  // A framed work area, rows 3-22, full of text.
  for (int row = 3; row <= 22; ++row) {
    v.At(1, row) = v.At(80, row) = Cell{0xBA, 0x1F};
    for (int col = 2; col < 80; ++col)
      v.At(col, row) = Cell{static_cast<uint8_t>('a' + (row + col) % 26), 0x1F};
  }
  std::string out;
  encoder.Encode(v, out);
  out.clear();
  // It scrolls up one row and a new line of four letters starts.
  for (int row = 3; row < 22; ++row) v.cells[row - 1] = v.cells[row];
  for (int col = 2; col < 80; ++col) v.At(col, 22) = Cell{' ', 0x1F};
  for (int col = 2; col <= 5; ++col) v.At(col, 22) = Cell{'x', 0x1F};
  v.cursorCol = 6;
  v.cursorRow = 22;
  encoder.Encode(v, out);
  EXPECT_EQ(out.substr(0, 4), "\x0c#6:");  // rows 3-22 up by one
  EXPECT_LT(out.size(), 120u) << out.size();
}

TEST(ScreenEncoderTest, OtherCommandsCannotBeTakenForEachOther) {
  std::string out;
  AppendUtterance("a s d f\nspace\x01\x07", out);
  AppendToneStart(1000, 4321, out);
  AppendToneStop(4371, out);
  AppendProgramEnd(0, out);
  EXPECT_EQ(out,
            "\x04"
            "a s d f\nspace\x05"
            "1000,4321;\x06"
            "4371;\x08"
            "0;");
  PageModel page;
  page.Apply(out.substr(0, out.find('\x05')));
  EXPECT_EQ(page.spoken, std::vector<std::string>{"a s d f\nspace"});
}

}  // namespace
}  // namespace kq::web
