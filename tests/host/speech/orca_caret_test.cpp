// The cursor after a screen drawn after Escape, for Orca: on a headless
// host with a virtual clock that records each frame shown.
#include "host/speech/orca_caret.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/headless/headless_host.h"

namespace kq {
namespace {

struct Shown {
  int64_t at;
  int col, row;
  uint8_t corner;  // the character at column 80, row 25
};

class RecordingHost : public HeadlessHost {
 public:
  void Present(const VideoState& video) override {
    shown.push_back(
        {NowMs(), video.cursorCol, video.cursorRow, video.At(80, 25).ch});
    HeadlessHost::Present(video);
  }
  std::vector<Shown> shown;
};

class NoSink : public KeySink {
 public:
  void OnKeyEvent(const KeyEvent&) override { ++keys; }
  int keys = 0;
};

VideoState Frame(char fill, int cursorCol, int cursorRow) {
  VideoState v;
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) v.At(c, r).ch = ' ';
  // A box's text ending at row 12, column 40.
  for (int c = 10; c <= 40; ++c) v.At(c, 12).ch = static_cast<uint8_t>(fill);
  v.cursorCol = cursorCol;
  v.cursorRow = cursorRow;
  return v;
}

TEST(OrcaCaretTest, AfterEscapeTheCursorStandsAfterTheChangeForAMoment) {
  const struct {
    const char* key;  // pressed before the new screen
    char fill;        // the new screen's text
    bool lured;
  } cases[] = {
      {"Esc", 'x', true},
      {"Enter", 'x', false},  // Orca reads what follows Enter by itself
      {"Esc", '.', false},    // nothing of the text changed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    RecordingHost inner;
    inner.Press(c.key, 10);
    OrcaCaretHost host(inner);
    host.SetOn(true);
    NoSink sink;
    host.Present(Frame('.', 1, 1));
    host.Wait(-1, sink);
    ASSERT_GE(sink.keys, 1);  // the press (and its release)
    const int64_t drawn = host.NowMs();
    host.Present(Frame(c.fill, 5, 20));
    ASSERT_EQ(inner.shown.size(), 2u);
    EXPECT_EQ(inner.shown[1].col, c.lured ? 41 : 5);
    EXPECT_EQ(inner.shown[1].row, c.lured ? 12 : 20);
    // The next wait puts it back once the moment is over.
    host.Wait(drawn + 1000, sink);
    EXPECT_EQ(inner.shown.back().col, 5);
    EXPECT_EQ(inner.shown.back().row, 20);
    if (c.lured) {
      ASSERT_EQ(inner.shown.size(), 3u);
      EXPECT_EQ(inner.shown[2].at, drawn + OrcaCaretHost::kCaretStayMs);
    }
  }
}

TEST(OrcaCaretTest, AFrameEdgeInColumn80WaitsForTheCursorToGoBack) {
  RecordingHost inner;
  inner.Press("Esc", 10);
  OrcaCaretHost host(inner);
  host.SetOn(true);
  NoSink sink;
  host.Present(Frame('.', 1, 1));
  host.Wait(-1, sink);
  VideoState menu = Frame('x', 5, 20);
  menu.At(80, 25).ch = '+';  // the corner, drawn last
  host.Present(menu);
  ASSERT_EQ(inner.shown.size(), 2u);
  EXPECT_EQ(inner.shown[1].col, 41);
  EXPECT_EQ(inner.shown[1].row, 12);
  EXPECT_EQ(inner.shown[1].corner, ' ');
  host.Wait(host.NowMs() + 1000, sink);
  ASSERT_EQ(inner.shown.size(), 3u);
  EXPECT_EQ(inner.shown[2].corner, '+');
  EXPECT_EQ(inner.shown[2].col, 5);
}

TEST(OrcaCaretTest, TheCellAfterTheLastChangeInReadingOrder) {
  VideoState a = Frame('.', 1, 1), b = a;
  int col = 0, row = 0;
  EXPECT_FALSE(OrcaCaretHost::CaretAfterChange(a, b, col, row));
  b.At(3, 20).ch = 'q';
  b.At(70, 4).ch = 'q';
  ASSERT_TRUE(OrcaCaretHost::CaretAfterChange(a, b, col, row));
  EXPECT_EQ(col, 4);
  EXPECT_EQ(row, 20);
  // Column 80 has no cell after it: a change there is passed over while
  // there is another, and held back until the cursor goes back.
  b.At(80, 25).ch = 'q';
  b.At(80, 20).ch = 'q';
  b.At(80, 2).ch = 'q';
  ASSERT_TRUE(OrcaCaretHost::CaretAfterChange(a, b, col, row));
  EXPECT_EQ(col, 4);
  EXPECT_EQ(row, 20);
  const VideoState held = OrcaCaretHost::HeldBack(a, b);
  EXPECT_EQ(held.At(80, 25).ch, ' ');
  EXPECT_EQ(held.At(80, 20).ch, ' ');
  EXPECT_EQ(held.At(80, 2).ch, 'q');  // before the cursor: part of the change
  EXPECT_EQ(held.At(3, 20).ch, 'q');
  EXPECT_EQ(held.At(70, 4).ch, 'q');
  // The screen before had text further down, blanked now: the blanking
  // waits too, so that the report holds the new text only.
  VideoState e = a;
  e.At(50, 22).ch = 'z';
  VideoState f = b;
  f.At(50, 22).ch = ' ';
  ASSERT_TRUE(OrcaCaretHost::CaretAfterChange(e, f, col, row));
  EXPECT_EQ(col, 4);
  EXPECT_EQ(row, 20);
  EXPECT_EQ(OrcaCaretHost::HeldBack(e, f).At(50, 22).ch, 'z');
  // Only blanks drawn: the cursor goes after the last of them.
  VideoState g = e;
  g.At(50, 22).ch = ' ';
  ASSERT_TRUE(OrcaCaretHost::CaretAfterChange(e, g, col, row));
  EXPECT_EQ(col, 51);
  EXPECT_EQ(row, 22);
  EXPECT_EQ(OrcaCaretHost::HeldBack(e, g).cells, g.cells);
  // Only column 80 changed: the cursor stands on the last change, and
  // nothing waits.
  VideoState d = a;
  d.At(80, 7).ch = 'q';
  d.At(80, 9).ch = 'q';
  ASSERT_TRUE(OrcaCaretHost::CaretAfterChange(a, d, col, row));
  EXPECT_EQ(col, 80);
  EXPECT_EQ(row, 9);
  EXPECT_EQ(OrcaCaretHost::HeldBack(a, d).cells, d.cells);
  // An attribute alone is no change of text.
  VideoState c = a;
  c.At(5, 5).attr = 0x70;
  EXPECT_FALSE(OrcaCaretHost::CaretAfterChange(a, c, col, row));
}

}  // namespace
}  // namespace kq
