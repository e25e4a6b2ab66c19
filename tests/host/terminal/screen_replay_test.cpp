// The renderer's output replayed through a terminal emulator (pyte, driven
// by replay_screen.py) must show every frame exactly: every cell's
// character and colours and the cursor, scrolled or not.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "brochure/brochure.h"
#include "drills/drill_chart.h"
#include "host/headless/headless_host.h"
#include "host/terminal/screen_renderer.h"
#include "kit/crt.h"
#include "screen/speech_line.h"
#include "shell/run_reset.h"
#include "state/student.h"
#include "support/test_machine.h"
#include "typing/key_stats.h"

namespace kq {
namespace {

// A headless host that keeps every frame it is shown, as the terminal
// host would draw it (a heard write is presented too).
class FrameRecorder : public HeadlessHost {
 public:
  void Present(const VideoState& video) override {
    HeadlessHost::Present(video);
    Keep(video);
  }
  std::vector<VideoState> frames;

 private:
  // A frame like the one before draws nothing: not kept.
  void Keep(const VideoState& v) {
    if (!frames.empty()) {
      const VideoState& last = frames.back();
      if (v.cells == last.cells && v.cursorCol == last.cursorCol &&
          v.cursorRow == last.cursorRow && v.cursorShape == last.cursorShape)
        return;
    }
    frames.push_back(v);
  }
};

ScrollCaps XtermScroll() {
  ScrollCaps s;
  s.region = true;
  s.up = "\n";
  s.down = "\x1bM";
  s.upByCount = s.downByCount = true;
  s.blankInBackground = true;
  return s;
}

// The Linux console: one row at a time only, and rows scrolled in drawn
// again (replayed, as under Fenrir, on an emulator without bce).
ScrollCaps ConsoleScroll() {
  ScrollCaps s = XtermScroll();
  s.upByCount = s.downByCount = false;
  s.redrawScrolledIn = true;
  return s;
}

// GNU screen: rows scrolled in come in the terminal's default colours.
ScrollCaps NoBceScroll() {
  ScrollCaps s = XtermScroll();
  s.blankInBackground = false;
  return s;
}

struct Replay {
  int scrolls = 0;  // frames drawn with a scroll
  std::string error;
};

// Renders `frames` in turn for a terminal `cols` wide and replays them.
Replay ReplayFrames(const std::vector<VideoState>& frames,
                    const ScrollCaps& caps, int cols = kScreenCols) {
  const GlyphTable& glyphs = Utf8Glyphs();
  ScreenRenderer renderer(ColourMode::Colour, CursorStyleKind::None,
                          BrightText::Bold, glyphs, caps);
  renderer.SetTerminalWidth(cols);
  Replay result;
  std::string file =
      "terminal " + std::to_string(cols) + " " +
      (caps.blankInBackground && !caps.redrawScrolledIn ? "1" : "0") + "\n";
  std::string out = "\x1b[?7l";  // autowrap off, as the terminal host sets
  int index = 0;
  for (const VideoState& v : frames) {
    renderer.Render(v, out);
    result.scrolls += out.find("\x1b[r") != std::string::npos;
    file += "frame " + std::to_string(index++) + " " +
            std::to_string(out.size()) + "\n" + out + "\n";
    out.clear();
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenCols; ++col)
        file += glyphs[v.At(col, row).ch];
      file += '\n';
    }
    for (int row = 1; row <= kScreenRows; ++row) {
      char hex[3];
      for (int col = 1; col <= kScreenCols; ++col) {
        std::snprintf(hex, sizeof hex, "%02x", v.At(col, row).attr);
        file += hex;
      }
      file += '\n';
    }
    file += "cursor " + std::to_string(v.cursorCol) + " " +
            std::to_string(v.cursorRow) + " " +
            (v.cursorShape == CursorShape::Hidden ? "1" : "0") + "\n";
  }

  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("keyquill-replay-" + std::to_string(getpid()) + ".txt");
  std::ofstream(path, std::ios::binary) << file;
  const std::string command = std::string(KEYQUILL_PYTHON3) + " " +
                              KEYQUILL_REPLAY_SCRIPT + " " + path.string() +
                              " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string said;
  char buf[512];
  while (pipe && std::fgets(buf, sizeof buf, pipe)) said += buf;
  const int status = pipe ? pclose(pipe) : -1;
  std::filesystem::remove(path);
  if (status != 0) result.error = "replay failed: " + said;
  return result;
}

// Keys for the whole program from the notice to its main menu.
void ToMenu(HeadlessHost& host) {
  host.Press("Enter").Type("bob").Press("Enter");
}

TEST(ScreenReplay, OpenTypingNewLinesAtTheBottomOfAFullArea) {
  FrameRecorder host;
  ToMenu(host);
  host.Press("Down").Press("Down").Press("Down").Press("Enter").Press("Enter");
  for (int line = 1; line <= 26; ++line) {
    host.Type("line " + std::to_string(line), 20);
    host.Press("Enter", 20);
  }
  host.Type(std::string(100, 'w'), 20);  // a long line wraps and scrolls
  test::RunScenario(host, {"/NT"});
  for (const ScrollCaps& caps :
       {XtermScroll(), ConsoleScroll(), NoBceScroll()}) {
    const Replay r = ReplayFrames(host.frames, caps);
    EXPECT_EQ(r.error, "");
    EXPECT_GE(r.scrolls, 8);
  }
  const Replay plain = ReplayFrames(host.frames, ScrollCaps());
  EXPECT_EQ(plain.error, "");
  EXPECT_EQ(plain.scrolls, 0);
}

TEST(ScreenReplay, LearnTheKeyboardsFullPanel) {
  FrameRecorder host;
  ToMenu(host);
  host.Press("Down").Press("Down").Press("Down").Press("Down").Press("Enter");
  host.Type("abcdefghijklmnopqrstuvwxyz");
  host.Press("Esc").Press("Esc");
  test::RunScenario(host, {"/NT"});
  for (int cols : {kScreenCols, 100}) {
    const Replay r = ReplayFrames(host.frames, XtermScroll(), cols);
    EXPECT_EQ(r.error, "") << cols;
    EXPECT_GE(r.scrolls, 10) << cols;
  }
}

// The brochure and the chart are drawn on their own, on a fresh machine.
class ReplayMachine : public ::testing::Test {
 protected:
  ReplayMachine() {
    kit::Attach(host, host);
    ResetRunState();
    SetPresentation({});
  }
  template <typename Draw>
  void Run(Draw draw) {
    try {
      draw();
    } catch (const ScriptExhausted&) {
    }
  }
  FrameRecorder host;
};

TEST_F(ReplayMachine, TheBrochuresPages) {
  for (int i = 0; i < 8; ++i) host.Press("PgDn");
  for (int i = 0; i < 8; ++i) host.Press("PgUp");
  host.Press("Esc");
  Run([] { ViewBrochure(); });
  ASSERT_GE(host.frames.size(), 15u);  // every page, there and back
  for (const ScrollCaps& caps : {XtermScroll(), NoBceScroll(), ScrollCaps()})
    EXPECT_EQ(ReplayFrames(host.frames, caps).error, "");
}

TEST_F(ReplayMachine, ADrillsChart) {
  StudentName = "ANN";
  ResetKeyStats();
  TodayStats[1] = {19, 20};
  LastDrillStats[1] = {9, 10};
  for (int i = 0; i < 16; ++i) host.Press("Right");
  host.Press("End").Press("Home").Press("Left").Press("s").Press("Esc");
  Run([] { ShowDrillChart("today's"); });
  ASSERT_GE(host.frames.size(), 5u);
  for (const ScrollCaps& caps : {XtermScroll(), ScrollCaps()})
    EXPECT_EQ(ReplayFrames(host.frames, caps).error, "");
}

// Random frames: bands of rows moved up and down by random amounts, rows
// scrolled in blank or not, random cells changed, the cursor anywhere.
std::vector<VideoState> RandomFrames(unsigned seed, int count) {
  std::mt19937 rng(seed);
  auto pick = [&rng](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  };
  const uint8_t chars[] = {' ', 'a', 'b', 0xB3, 0xCD, 0xDB};
  const uint8_t attrs[] = {0x07, 0x1F, 0x70, 0x4E, 0x0A, 0x9C};
  auto randomCell = [&] { return Cell{chars[pick(0, 5)], attrs[pick(0, 5)]}; };
  std::vector<VideoState> frames;
  VideoState v;
  for (auto& row : v.cells)
    for (Cell& c : row) c = randomCell();
  for (int n = 0; n < count; ++n) {
    if (pick(0, 9) < 6) {
      const int top = pick(0, kScreenRows - 2);
      const int bottom = pick(top + 1, kScreenRows - 1);
      const int shift = pick(1, bottom - top);
      const bool up = pick(0, 1) == 1;
      const auto old = v.cells;
      for (int row = top; row <= bottom; ++row) {
        const int from = up ? row + shift : row - shift;
        if (from >= top && from <= bottom) v.cells[row] = old[from];
      }
      const bool blank = pick(0, 1) == 1;
      const uint8_t attr = attrs[pick(0, 5)];
      const int first = up ? bottom - shift + 1 : top;
      for (int row = first; row < first + shift; ++row)
        for (Cell& c : v.cells[row]) c = blank ? Cell{' ', attr} : randomCell();
    }
    for (int changes = pick(0, 6); changes > 0; --changes)
      v.cells[pick(0, kScreenRows - 1)][pick(0, kScreenCols - 1)] =
          randomCell();
    v.cursorCol = pick(1, kScreenCols);
    v.cursorRow = pick(1, kScreenRows);
    v.cursorShape = static_cast<CursorShape>(pick(0, 3));
    frames.push_back(v);
  }
  return frames;
}

TEST(ScreenReplay, RandomScrollsAndChanges) {
  const struct {
    ScrollCaps caps;
    int cols;
  } terminals[] = {
      {XtermScroll(), kScreenCols},   {XtermScroll(), 100},
      {ConsoleScroll(), kScreenCols}, {NoBceScroll(), kScreenCols},
      {ScrollCaps(), kScreenCols},
  };
  for (unsigned seed = 1; seed <= 3; ++seed) {
    const std::vector<VideoState> frames = RandomFrames(seed, 150);
    for (const auto& t : terminals) {
      const Replay r = ReplayFrames(frames, t.caps, t.cols);
      EXPECT_EQ(r.error, "") << "seed " << seed << " cols " << t.cols;
      if (t.caps.region) {
        EXPECT_GT(r.scrolls, 20) << seed;
      } else {
        EXPECT_EQ(r.scrolls, 0);
      }
    }
  }
}

}  // namespace
}  // namespace kq
