// A new screen shown for Orca in frames: what is drawn around the heard
// text first, with the lure that Orca passes over, then the heard text,
// then a highlighted item.
#include "host/speech/orca_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless_host.h"

namespace kq {
namespace {

using Frame = OrcaFramesHost::Frame;
using CellMask = OrcaFramesHost::CellMask;

void Put(VideoState& v, int col, int row, const std::string& text,
         uint8_t attr = 0x1F) {
  for (size_t i = 0; i < text.size(); ++i)
    v.At(col + static_cast<int>(i), row) = {static_cast<uint8_t>(text[i]),
                                            attr};
}

std::string Text(const VideoState& v, int col, int row, int length) {
  std::string s;
  for (int c = col; c < col + length; ++c) s += static_cast<char>(v.At(c, row).ch);
  return s;
}

void Mark(CellMask& mask, int col, int row, int length) {
  for (int c = col; c < col + length; ++c) mask[row - 1][c - 1] = true;
}

// A window from column `left` to 60, rows 5 to `bottom`, its title in the
// top edge, ┌ ─ ┐ │ └ ┘ in code page 437.
VideoState Window(int left, int bottom = 10) {
  VideoState v;
  const int width = 60 - left - 1;
  Put(v, left, 5, "\xDA" + std::string(width, '\xC4') + "\xBF");
  Put(v, left + 3, 5, " Keyquill Demo ");
  for (int r = 6; r < bottom; ++r) {
    Put(v, left, r, "\xB3");
    Put(v, 60, r, "\xB3");
  }
  Put(v, left, bottom, "\xC0" + std::string(width, '\xC4') + "\xD9");
  return v;
}

TEST(OrcaFramesTest, TheWindowComesFirstWithTheLureThenTheHeardText) {
  const struct {
    const char* what;
    int left, bottom;    // the window's left edge and bottom row
    int heardRow;        // 0: nothing heard in it
    int lureRow;         // where the lure stands in the first frame
    bool putBackApart;   // the lured cell comes back in a frame of its own
  } cases[] = {
      {"a text in a window", 10, 10, 7, 7, false},
      {"a window of box lines only", 10, 10, 0, 6, true},  // column 1 blank
      {"a window at column 1", 1, 10, 0, 11, true},        // blank below it
      {"a window over every row", 1, 25, 0, 6, true},      // its left edge
      {"a text in a window at column 1", 1, 25, 7, 7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const VideoState shown;
    VideoState next = Window(c.left, c.bottom);
    CellMask heard{};
    if (c.heardRow) {
      Put(next, 12, c.heardRow, "Type your name");
      Mark(heard, 12, c.heardRow, 14);
    }
    next.cursorCol = 26;
    next.cursorRow = 7;
    const std::vector<Frame> frames =
        OrcaFramesHost::Frames(shown, next, heard, {});
    ASSERT_EQ(frames.size(), 2u);
    const VideoState& lured = frames[0].video;
    EXPECT_TRUE(frames[0].quiet);
    EXPECT_EQ(Text(lured, c.left + 3, 5, 14), " Keyquill Demo");
    EXPECT_EQ(Text(lured, 12, 7, 14), std::string(14, ' '));
    EXPECT_EQ(lured.At(1, c.lureRow).ch, '~');
    const uint8_t attr = lured.At(1, c.lureRow).attr;
    EXPECT_EQ(attr & 0x07, (attr >> 4) & 0x07);  // unseen
    if (c.putBackApart) {
      EXPECT_TRUE(frames[1].quiet);
      EXPECT_EQ(frames[1].video.cells, next.cells);
    } else {
      EXPECT_FALSE(frames[1].quiet);
    }
    EXPECT_EQ(frames.back().video.cells, next.cells);
    EXPECT_EQ(frames.back().video.cursorRow, 7);
  }
}

TEST(OrcaFramesTest, AHighlightedItemWithOtherItemsAboveItComesOnItsOwn) {
  const struct {
    const char* what;
    bool itemAbove;  // another item between the header and the highlight
  } cases[] = {
      {"box lines between: read with the header", false},
      {"an item between: a message of its own", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VideoState shown;
    Put(shown, 12, 13, "Student name : ANN");  // the screen before
    VideoState next = Window(10);
    CellMask heard{}, item{};
    Put(next, 12, 6, "Student's Menu");
    Mark(heard, 12, 6, 14);
    Put(next, 12, 13, "Work with Keyboard Drills");
    Mark(item, 12, 13, 25);
    Put(next, 12, 14, "Quit");  // below the highlight: drawn with the window
    if (c.itemAbove) Put(next, 12, 12, "Play");
    const std::vector<Frame> frames =
        OrcaFramesHost::Frames(shown, next, heard, item);
    ASSERT_EQ(frames.size(), c.itemAbove ? 3u : 2u);
    // The held cells wait as blanks, with nothing of the screen before.
    EXPECT_EQ(Text(frames[0].video, 12, 14, 4), "Quit");
    EXPECT_EQ(Text(frames[0].video, 12, 6, 7), "       ");
    EXPECT_EQ(Text(frames[0].video, 12, 13, 7), "       ");
    EXPECT_EQ(Text(frames[1].video, 12, 6, 7), "Student");
    EXPECT_EQ(frames[1].video.At(1, 6).ch, ' ');  // the lure put back
    EXPECT_EQ(Text(frames[1].video, 12, 13, 4), c.itemAbove ? "    " : "Work");
    EXPECT_FALSE(frames.back().quiet);
    EXPECT_EQ(frames.back().video.cells, next.cells);
  }
}

TEST(OrcaFramesTest, SmallChangesComeAsTheyAre) {
  VideoState shown = Window(10);
  shown.cursorCol = 3;
  const struct {
    const char* what;
    int changedCells;  // 0: only the cursor moved
    bool heard;
    bool quiet;
  } cases[] = {
      {"the cursor", 0, false, false},
      {"a typed key's echo", 1, false, true},
      {"one row put back", 6, false, true},  // row 1 after the speech line
      {"a heard word alone", 3, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VideoState next = shown;
    next.cursorCol = 20;
    CellMask heard{};
    Put(next, 12, 8, std::string(c.changedCells, 'x'));
    if (c.heard) Mark(heard, 12, 8, c.changedCells);
    const std::vector<Frame> frames =
        OrcaFramesHost::Frames(shown, next, heard, {});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].quiet, c.quiet);
    EXPECT_EQ(frames[0].video.cells, next.cells);
    EXPECT_EQ(frames[0].video.cursorCol, 20);
  }
}

// Records each frame shown, with its time.
class RecordingHost : public HeadlessHost {
 public:
  void Present(const VideoState& video) override {
    shown.push_back({NowMs(), video});
    HeadlessHost::Present(video);
  }
  struct Shown {
    int64_t at;
    VideoState video;
  };
  std::vector<Shown> shown;
};

class CountSink : public KeySink {
 public:
  void OnKeyEvent(const KeyEvent&) override { ++keys; }
  int keys = 0;
};

TEST(OrcaFramesTest, TheFramesWaitForTheProgramToWaitAndAKeyCutsThemShort) {
  for (const bool keyComes : {false, true}) {
    SCOPED_TRACE(keyComes ? "a key comes" : "no key");
    RecordingHost terminal;
    if (keyComes) terminal.Press("a", 10);
    OrcaCaretHost caret(terminal);
    caret.SetOn(true);
    OrcaFramesHost host(caret, terminal);
    host.SetOn(true);
    VideoState drawn = Window(10);
    host.Present(drawn);  // the window, drawn around what is heard
    host.BeforeHeard(drawn);
    Put(drawn, 12, 7, "Type your name");
    host.Heard(drawn, 12, 7, "Type your name", false);
    host.Present(drawn);
    Put(drawn, 12, 8, "Student name :");  // not heard
    host.Present(drawn);
    EXPECT_TRUE(terminal.shown.empty());
    CountSink sink;
    host.Wait(host.NowMs(), sink);  // only a look for a key
    EXPECT_TRUE(terminal.shown.empty());
    const int64_t start = host.NowMs();
    host.Wait(start + 1000, sink);
    if (keyComes) {
      ASSERT_EQ(terminal.shown.size(), 2u);
      EXPECT_EQ(terminal.shown[1].at, 10);
      EXPECT_EQ(terminal.shown[1].video.cells, drawn.cells);
      EXPECT_GE(sink.keys, 1);
      continue;
    }
    ASSERT_EQ(terminal.shown.size(), 2u);
    EXPECT_EQ(terminal.shown[0].at, start);
    EXPECT_EQ(Text(terminal.shown[0].video, 12, 8, 7), "Student");
    EXPECT_EQ(Text(terminal.shown[0].video, 12, 7, 4), "    ");
    EXPECT_EQ(terminal.shown[0].video.At(1, 7).ch, '~');
    EXPECT_EQ(terminal.shown[1].at, start + OrcaFramesHost::kApartMs);
    EXPECT_EQ(terminal.shown[1].video.cells, drawn.cells);
  }
}

TEST(OrcaFramesTest, ChangesShownAfterEachOtherComeAMomentApart) {
  for (const bool heardNext : {true, false}) {
    SCOPED_TRACE(heardNext ? "a heard word next" : "a quiet change next");
    RecordingHost terminal;
    OrcaCaretHost caret(terminal);
    caret.SetOn(true);
    OrcaFramesHost host(caret, terminal);
    host.SetOn(true);
    CountSink sink;
    VideoState drawn = Window(10);
    host.Present(drawn);
    host.Wait(host.NowMs() + 5, sink);  // the window alone: quiet
    ASSERT_EQ(terminal.shown.size(), 2u);  // lured, then put back
    const int64_t quietAt = terminal.shown[1].at;
    // Row 1 changed just after: held until the put-back's moment is over,
    // which the terminal would otherwise report together with it.
    host.BeforeHeard(drawn);
    Put(drawn, 30, 1, "asdf");
    if (heardNext) host.Heard(drawn, 30, 1, "asdf", true);
    host.Present(drawn);
    host.Wait(host.NowMs() + 100, sink);
    ASSERT_EQ(terminal.shown.size(), 3u);
    EXPECT_EQ(terminal.shown[2].at, quietAt + OrcaFramesHost::kApartMs);
    EXPECT_EQ(terminal.shown[2].video.cells, drawn.cells);
  }
}

}  // namespace
}  // namespace kq
