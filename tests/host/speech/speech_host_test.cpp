// What reaches the display around a Say: on the screen, a cleared speech
// line showing each word alone, after every change made before it; with a
// speech output, nothing of the speech line at all.
#include "host/speech/speech_host.h"

#include <gtest/gtest.h>

#include "host/headless/headless_host.h"
#include "kit/crt.h"
#include "kit/menu.h"
#include "screen/speech_line.h"
#include "screen/windows_boxes.h"
#include "shell/run_reset.h"
#include "support/test_machine.h"
#include "typing/typed_line.h"

namespace kq {
namespace {

// Every screen handed to the display, in order, with video memory as it
// stood at that moment.
class DisplayRecorder : public HeadlessHost {
 public:
  struct Frame {
    VideoState shown, memory;
    bool heard;
  };
  void Present(const VideoState& v) override {
    frames.push_back({v, kit::Video(), false});
    HeadlessHost::Present(v);
  }
  void Heard(const VideoState& v, int col, int row, std::string_view text,
             bool speechLine) override {
    frames.push_back({v, kit::Video(), true});
    HeadlessHost::Heard(v, col, row, text, speechLine);
  }
  std::vector<Frame> frames;
};

class RecordingOutput : public SpeechOutput {
 public:
  void Speak(const std::vector<std::string>& u) override {
    batches.push_back(u);
  }
  std::vector<std::vector<std::string>> batches;
};

std::string Row(const VideoState& v, int row) {
  return HeadlessHost::RowText(v, row);
}

constexpr char kTitle[] = "== MARY; Keyboard Drill ASDF ==";

class SpeechHostTest : public ::testing::Test {
 protected:
  void Start(SpeechOutput* output) {
    speech = std::make_unique<SpeechHost>(display, output);
    kit::Attach(*speech);
    ResetRunState();
    SpeechWordPauseMs = kDefaultSpeechWordPauseMs;
    kit::ClrScr();
    kit::GotoXY(3, 12);
    kit::Flush();
    display.frames.clear();
    // Drawn straight into video memory just before the announcement.
    kit::FastWrite(kTitle, 1, 1, 0x1F);
    kit::FastWrite("frame", 3, 5, 0x1F);
  }
  DisplayRecorder display;
  std::unique_ptr<SpeechHost> speech;
};

TEST_F(SpeechHostTest, OnTheScreenEachWordStandsAloneOnAClearedRow) {
  Start(nullptr);
  SpeechWordPauseMs = 0;  // so that nothing but the words shows the screen
  Say("ab cd", false, false, {});
  std::vector<DisplayRecorder::Frame> heard;
  for (const auto& f : display.frames)
    if (f.heard) heard.push_back(f);
  ASSERT_EQ(heard.size(), 2u);
  // Before the first word, the frame reached the display on its own, with
  // the cursor where it was and the speech line already cleared.
  const auto& before = display.frames.front();
  ASSERT_FALSE(before.heard);
  EXPECT_EQ(Row(before.shown, 5).substr(2, 5), "frame");
  EXPECT_EQ(Row(before.shown, 1), std::string(80, ' '));
  EXPECT_EQ(before.shown.cursorRow, 12);
  // Each word alone on row 1, in the invisible colour, while video memory
  // holds the words written over the title.
  EXPECT_EQ(Row(heard[0].shown, 1), "ab" + std::string(78, ' '));
  EXPECT_EQ(Row(heard[1].shown, 1), "   cd" + std::string(75, ' '));
  for (int col = 1; col <= 80; ++col)
    EXPECT_EQ(heard[1].shown.At(col, 1).attr, 0x11);
  EXPECT_EQ(Row(heard[1].memory, 1),
            "ab cd " + std::string(kTitle).substr(6) + std::string(49, ' '));
  EXPECT_EQ(heard[1].shown.cursorRow, 1);
  // Afterwards the title is back.
  kit::Flush();
  EXPECT_EQ(Row(display.Screen(), 1).substr(0, 31), kTitle);
}

TEST_F(SpeechHostTest, WithAnOutputTheSpeechLineNeverReachesTheDisplay) {
  RecordingOutput output;
  Start(&output);
  SpeechWordPauseMs = 0;
  Say("ab cd", false, false, {});
  kit::Write("typed");
  EXPECT_TRUE(output.batches.empty());  // nothing before the program waits
  kit::WaitForKeyUntil(kit::NowMs() + 100);
  ASSERT_FALSE(display.frames.empty());
  for (const auto& f : display.frames) {
    EXPECT_EQ(Row(f.shown, 1).substr(0, 31), kTitle);
    EXPECT_EQ(f.shown.cursorRow, 12);
  }
  EXPECT_EQ(output.batches,
            (std::vector<std::vector<std::string>>{{"ab cd", "typed"}}));
}

// An output that speaks highlighted items (speech-dispatcher's) gets each
// as an utterance of its own, after what was written before it.
TEST_F(SpeechHostTest, EachHighlightedItemIsAnUtteranceOfItsOwn) {
  RecordingOutput output;
  Start(&output);
  kit::Write("Pick one");
  kit::PickList list(10, 5, {0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xB3},
                     {0x1F, 0x1F, 0x17, 0x70, 0x1E, 0x1B, 0x18, 0x00});
  list.AddItem("Apple", 1);
  list.AddItem("Banana  split ", 2);
  display.Press("Down").Press("Enter");
  EXPECT_EQ(list.Choose().itemKey, 2);
  EXPECT_EQ(output.batches, (std::vector<std::vector<std::string>>{
                                {"Pick one", "Apple"}, {"Banana split"}}));
}

// The clear at the program's end reaches the display as that clear, so a
// terminal can show it in its own colours.
TEST_F(SpeechHostTest, TheEndClearPassesThrough) {
  RecordingOutput output;
  for (SpeechOutput* out : {static_cast<SpeechOutput*>(nullptr),
                            static_cast<SpeechOutput*>(&output)}) {
    display.endClears = 0;
    Start(out);
    kit::SetTextArea(1, 1, kScreenCols, kScreenRows);
    kit::ClrScr();
    kit::FlushEndClear();
    EXPECT_EQ(display.endClears, 1);
    EXPECT_EQ(Row(display.Screen(), 1), std::string(80, ' '));
  }
}

// An output that shows the words beside the screen (a braille display):
// everything it is told, in order.
class ShowingOutput : public SpeechOutput {
 public:
  void Speak(const std::vector<std::string>& u) override {
    std::string line = "say:";
    for (const std::string& s : u) line += (line.size() > 4 ? "|" : "") + s;
    events.push_back(line);
  }
  bool ReplacesSpeechLine() const override { return false; }
  bool ShowsModel() const override { return true; }
  void ModelAwaits(std::string_view rest) override {
    events.push_back("model:" + std::string(rest));
  }
  void Cue(std::string_view word) override {
    events.push_back("cue:" + std::string(word));
  }
  void KeyPressed() override { events.push_back("key"); }
  std::vector<std::string> events;
};

// A voice and a display together: the voice hears the echo of the typing,
// the display instead learns where the model stands before each wait, and
// both get what was said before a cue ahead of its word.
TEST_F(SpeechHostTest, EachOutputGetsTheStreamItsOwnWay) {
  RecordingOutput voice;
  ShowingOutput braille;
  speech = std::make_unique<SpeechHost>(
      display, std::vector<SpeechOutput*>{&voice, &braille});
  kit::Attach(*speech);
  ResetRunState();
  SpeechWordPauseMs = 0;
  OpenPlainWindow(5, 11, 75, 12, 0x1F);
  ReadingWidth = WindowWidth();
  display.Type("xab");
  TypingTally tally;
  EXPECT_EQ(TypeLine("LSab", tally), kLineCompleted);
  EXPECT_EQ(braille.events, (std::vector<std::string>{
                                "say:a b", "model:ab",  // the opening
                                "key", "cue:wrong", "say:a b", "model:ab",  // x
                                "key", "model:b",                           // a
                                "key", "cue:done", "model:"}));             // b
  EXPECT_EQ(voice.batches, (std::vector<std::vector<std::string>>{
                               {"a b"}, {"a b"}, {"a"}, {"b"}}));
}

// An output that only shows the words leaves the speech line on the
// screen for the student's screen reader.
TEST_F(SpeechHostTest, AShowingOutputLeavesTheSpeechLineOnTheScreen) {
  ShowingOutput braille;
  Start(&braille);
  SpeechWordPauseMs = 0;
  Say("ab cd", false, false, {});
  bool alone = false;
  for (const auto& f : display.frames)
    alone |= f.heard && Row(f.shown, 1) == "ab" + std::string(78, ' ');
  EXPECT_TRUE(alone);
  kit::WaitForKeyUntil(kit::NowMs() + 100);
  EXPECT_EQ(braille.events, (std::vector<std::string>{"say:ab cd"}));
}

}  // namespace
}  // namespace kq
