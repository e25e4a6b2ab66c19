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
// stood at that moment; `heard` marks the screen shown for a heard write.
class DisplayRecorder : public HeadlessHost {
 public:
  struct Frame {
    VideoState shown, memory;
    bool heard;
  };
  void Present(const VideoState& v) override {
    frames.push_back({v, kit::Video(), heardPending_});
    heardPending_ = false;
    HeadlessHost::Present(v);
  }
  void Heard(const VideoState& v, int col, int row, std::string_view text,
             bool speechLine) override {
    heardPending_ = true;
    HeadlessHost::Heard(v, col, row, text, speechLine);
  }
  std::vector<Frame> frames;

 private:
  bool heardPending_ = false;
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
  void Start(SpeechOutput* output, bool overRow = false) {
    speech = std::make_unique<SpeechHost>(display, output, &display);
    speech->SetWordsOverRow(overRow);
    kit::Attach(*speech, *speech);
    ResetRunState();
    SetPresentation({.speechLineWholeRows = overRow});
    kit::ClrScr();
    kit::GotoXY(3, 12);
    kit::Flush();
    display.frames.clear();
    // Drawn straight into video memory just before the announcement.
    kit::FastWrite(kTitle, 1, 1, 0x1F);
    kit::FastWrite("frame", 3, 5, 0x1F);
  }
  std::vector<DisplayRecorder::Frame> HeardFrames() const {
    std::vector<DisplayRecorder::Frame> heard;
    for (const auto& f : display.frames)
      if (f.heard) heard.push_back(f);
    return heard;
  }
  DisplayRecorder display;
  std::unique_ptr<SpeechHost> speech;
};

TEST_F(SpeechHostTest, OnTheScreenEachWordStandsAloneOnAClearedRow) {
  Start(nullptr);
  // So that nothing but the words shows the screen.
  SetPresentation({.speechWordPauseMs = 0});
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

// Orca's profile: an announcement reaches the terminal as whole rows of
// words written over row 1 as it stood, in its widest stretch of blanks and
// box lines, so that the terminal reports each row as one insertion ending
// at the cursor and putting row 1 back brings back nothing but blanks and
// lines. A lone letter gets a space after it, so that it is never one
// inserted character (which Orca takes for a key's echo); a number is
// written in the row with the words around it.
TEST_F(SpeechHostTest, ForOrcaEachRowOfWordsIsOneWriteOverRowOne) {
  const std::string title(kTitle);  // columns 1 to 31, blanks after
  const std::string row1 = title + std::string(80 - title.size(), ' ');
  const struct {
    const char* text;
    bool spelled, names;
    std::string words;  // as written from column 32
  } cases[] = {
      {"Copyright 1994-1996", false, false, "Copyright 1994 1996"},
      {"df ", true, true, "d f space"},
      {"k", true, false, "k\xFF"},
  };
  for (const auto& c : cases) {
    display.frames.clear();
    Start(nullptr, true);
    Say(c.text, c.spelled, c.names, {});
    // The drawing before it reached the display on its own, row 1 as it
    // was.
    ASSERT_FALSE(display.frames.empty());
    EXPECT_FALSE(display.frames.front().heard);
    EXPECT_EQ(Row(display.frames.front().shown, 5).substr(2, 5), "frame");
    EXPECT_EQ(Row(display.frames.front().shown, 1), row1) << c.text;
    const auto heard = HeardFrames();
    ASSERT_EQ(heard.size(), 1u) << c.text;
    EXPECT_EQ(Row(heard[0].shown, 1),
              row1.substr(0, 31) + c.words + row1.substr(31 + c.words.size()))
        << c.text;
    // The words end at the cursor.
    EXPECT_EQ(heard[0].shown.cursorRow, 1);
    EXPECT_EQ(heard[0].shown.cursorCol, 32 + static_cast<int>(c.words.size()));
    kit::Flush();
    EXPECT_EQ(Row(display.Screen(), 1), row1) << c.text;
  }
}

// Orca's profile over a frame's top line: the cells the words covered come
// back blank, not as the box characters they covered (Orca would speak
// those after every announcement), until the program changes row 1.
TEST_F(SpeechHostTest, ForOrcaTheLineUnderTheWordsStaysBlankUntilRowOneChanges) {
  // "+= MARY ===...=+" in the frame's box characters, columns 1 to 80.
  std::string frame = "\xC9\xCD MARY ";
  frame += std::string(79 - frame.size(), '\xCD') + "\xBB";
  Start(nullptr, true);
  kit::FastWrite(frame, 1, 1, 0x1F);
  Say("asdf", false, false, {});
  kit::Flush();
  const std::string afterFirst = Row(display.Screen(), 1);
  // The words went from column 8, the blank after the name.
  EXPECT_EQ(afterFirst.substr(0, 7), frame.substr(0, 7));  // "+= MARY"
  EXPECT_EQ(afterFirst.substr(7, 4), "    ");              // under "asdf"
  EXPECT_EQ(display.Screen().At(12, 1).ch, 0xCD);          // beyond it
  EXPECT_EQ(display.Screen().At(80, 1).ch, 0xBB);
  // A shorter announcement next: while it stands, and after it, the
  // cells of the longer one stay blank.
  Say("jk", false, false, {});
  const auto heard = HeardFrames();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(Row(heard.back().shown, 1).substr(7, 4), "jk  ");
  kit::Flush();
  EXPECT_EQ(Row(display.Screen(), 1).substr(7, 4), "    ");
  // The program draws a new row 1: shown as it is.
  std::string next = "\xC9\xCD ANN ";
  next += std::string(79 - next.size(), '\xCD') + "\xBB";
  kit::FastWrite(next, 1, 1, 0x1F);
  kit::Flush();
  for (int col = 1; col <= 80; ++col)
    EXPECT_EQ(display.Screen().At(col, 1).ch, static_cast<uint8_t>(next[col - 1]))
        << col;
}

// Over row 1, new text drawn just before the words stands alone for a
// moment first; after only a typed key's echo (the cursor moved, no text
// changed) the words follow at once.
TEST_F(SpeechHostTest, ForOrcaOnlyNewTextWaitsBeforeTheWords) {
  struct Timed : DisplayRecorder {
    void Present(const VideoState& v) override {
      at.push_back(NowMs());
      DisplayRecorder::Present(v);
    }
    std::vector<int64_t> at;
  };
  for (const bool newText : {true, false}) {
    SCOPED_TRACE(newText ? "new text" : "an echo");
    Timed timed;
    speech = std::make_unique<SpeechHost>(timed, nullptr, &timed);
    speech->SetWordsOverRow(true);
    kit::Attach(*speech, *speech);
    ResetRunState();
    SetPresentation({.speechWordPauseMs = 100, .speechLineWholeRows = true});
    kit::ClrScr();
    kit::FastWrite(kTitle, 1, 1, 0x1F);
    kit::GotoXY(3, 12);
    kit::Flush();
    if (newText) kit::FastWrite("frame", 3, 5, 0x1F);
    kit::GotoXY(4, 12);  // the echo of a typed space
    timed.frames.clear();
    timed.at.clear();
    const int64_t start = kit::NowMs();
    Say("asdf", false, false, {});
    int64_t wordsAt = -1;
    for (size_t i = 0; i < timed.frames.size(); ++i)
      if (timed.frames[i].heard && wordsAt < 0) wordsAt = timed.at[i];
    ASSERT_GE(wordsAt, 0);
    EXPECT_EQ(wordsAt - start, newText ? 30 : 0);
  }
}

TEST_F(SpeechHostTest, ForOrcaALongAnnouncementTakesSeveralRowsInOneStretch) {
  Start(nullptr, true);
  std::string text;
  for (int i = 0; i < 9; ++i) text += "abcdefghi ";
  Say(text, false, false, {});
  // Four words fill 39 of the 48 columns from 32 to 79; each row begins
  // afresh over row 1 as it was.
  const std::string four = "abcdefghi abcdefghi abcdefghi abcdefghi";
  std::vector<std::string> rows;
  // (The line ends between them show row 1 as it was.)
  for (const auto& f : HeardFrames())
    if (Row(f.shown, 1)[31] == 'a') rows.push_back(Row(f.shown, 1).substr(31));
  const std::string blank(49 - 39, ' ');
  // The shorter last row is filled out with unsaid blanks to the length of
  // the one before, so that it too ends at the cursor.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      four + blank, four + blank,
                      "abcdefghi" + std::string(30, kUnsaidBlank) + blank}));
}

// Where row 1 has no wide stretch of blanks and lines, the words take it
// from column 1.
TEST_F(SpeechHostTest, ForOrcaANarrowStretchLeavesTheWordsAtColumnOne) {
  Start(nullptr, true);
  kit::FastWrite(std::string(50, 'x'), 30, 1, 0x1F);
  Say("ab cd", false, false, {});
  const auto heard = HeardFrames();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(Row(heard[0].shown, 1).substr(0, 7), "ab cdRY");
}

// A Fenrir reading the screen reads each changed row whole: an
// announcement reaches it as whole rows on the cleared row, from column 1,
// and row 1 then stays blank until the program changes it, since the
// frame's title coming back would be read after every announcement. The cursor never moves meanwhile: Fenrir reads the
// row a cursor moved on its own lands on, and leaves unsaid a text that
// ends where the cursor stopped (it takes that for typing).
TEST_F(SpeechHostTest, ForAFenrirReadingTheScreenEachRowOfWordsIsAClearedRow) {
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += "abcdefghi ";
  std::string seven = "abcdefghi";
  for (int i = 0; i < 6; ++i) seven += " abcdefghi";  // 69 columns
  const struct {
    std::string text;
    bool spelled, names;
    std::vector<std::string> rows;  // as written from column 1
  } cases[] = {
      {"Copyright 1994-1996", false, false, {"Copyright 1994 1996"}},
      {"df ", true, true, {"d f space"}},
      {"k", true, false, {"k\xFF"}},
      // At most 79 columns, column 80 left out.
      {nine, false, false, {seven + " abcdefghi", "abcdefghi"}},
  };
  const std::string blank(80, ' ');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Start(nullptr);
    speech->SetRowOneBlankAfter(true);
    Presentation fenrir;
    UseFenrirScreenProfile(fenrir);
    SetPresentation(fenrir);
    Say(c.text, c.spelled, c.names, {});
    // What was drawn before reached the display on its own, with the row
    // already cleared.
    ASSERT_FALSE(display.frames.empty());
    EXPECT_FALSE(display.frames.front().heard);
    EXPECT_EQ(Row(display.frames.front().shown, 5).substr(2, 5), "frame");
    EXPECT_EQ(Row(display.frames.front().shown, 1), blank);
    // (The line ends between rows show the row blank.)
    std::vector<std::string> rows;
    for (const auto& f : HeardFrames()) {
      std::string row = Row(f.shown, 1);
      if (row == blank) continue;
      row.resize(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    }
    EXPECT_EQ(rows, c.rows);
    kit::Flush();
    EXPECT_EQ(Row(display.Screen(), 1), blank);
    for (const auto& f : display.frames) {
      EXPECT_EQ(f.shown.cursorRow, 12);
      EXPECT_EQ(f.shown.cursorCol, 3);
    }
  }
  // The program draws row 1 anew: shown as it is.
  kit::FastWrite("== ANN ==", 1, 1, 0x1F);
  kit::Flush();
  EXPECT_EQ(Row(display.Screen(), 1).substr(0, 9), "== ANN ==");
}

TEST_F(SpeechHostTest, WithAnOutputTheSpeechLineNeverReachesTheDisplay) {
  RecordingOutput output;
  Start(&output);
  SetPresentation({.speechWordPauseMs = 0});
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

// Outputs found only when first needed (the look for a screen reader
// takes a while): once, after the first screen is shown and before the
// first word, whether a wait or a word comes first; a look at the keys is
// neither.
TEST(SpeechHostFindTest, TheOutputsAreFoundAfterTheFirstScreenBeforeAWord) {
  for (const bool wordFirst : {false, true}) {
    SCOPED_TRACE(wordFirst ? "a word first" : "a wait first");
    DisplayRecorder display;
    RecordingOutput output;
    int finds = 0, shownBeforeFind = -1;
    SpeechHost speech(
        display,
        [&] {
          ++finds;
          shownBeforeFind = static_cast<int>(display.frames.size());
          return SpeechHost::Found{{&output}, false};
        },
        &display);
    kit::Attach(speech, speech);
    ResetRunState();
    SetPresentation({.speechWordPauseMs = 0});
    kit::FastWrite(kTitle, 1, 1, 0x1F);
    kit::Flush();
    EXPECT_FALSE(kit::KeyPressed());
    EXPECT_EQ(finds, 0);
    if (wordFirst)
      Say("ab", false, false, {});
    else
      kit::WaitForKeyUntil(kit::NowMs() + 50);
    EXPECT_EQ(finds, 1);
    EXPECT_GE(shownBeforeFind, 1);
    Say("cd", false, false, {});
    kit::WaitForKeyUntil(kit::NowMs() + 50);
    EXPECT_EQ(finds, 1);
    // The output had every word, and the screen none of them.
    const std::vector<std::string> said =
        wordFirst ? std::vector<std::string>{"ab", "cd"}
                  : std::vector<std::string>{"cd"};
    EXPECT_EQ(output.batches, std::vector<std::vector<std::string>>{said});
    for (const auto& f : display.frames)
      EXPECT_EQ(Row(f.shown, 1).substr(0, 31), kTitle);
  }
}

// The display takes the first screen before the look: the look's work
// never holds the screen up on its way. First the screen, then the wait
// for the display (until the wait's deadline, when a wait comes first),
// then the look; whether a wait or a written line comes first.
TEST(SpeechHostFindTest, TheDisplayTakesTheFirstScreenBeforeTheLook) {
  class AwaitingDisplay : public DisplayRecorder {
   public:
    void Present(const VideoState& v) override {
      calls.push_back("shown " + Row(v, 1).substr(0, 5));
      DisplayRecorder::Present(v);
    }
    void AwaitShown(int64_t deadlineMs) override {
      calls.push_back("awaited");
      awaitedUntil = deadlineMs;
    }
    std::vector<std::string> calls;
    int64_t awaitedUntil = 0;
  };
  for (const bool lineFirst : {false, true}) {
    SCOPED_TRACE(lineFirst ? "a written line first" : "a wait first");
    AwaitingDisplay display;
    RecordingOutput output;
    SpeechHost speech(
        display,
        [&] {
          display.calls.push_back("looked");
          return SpeechHost::Found{{&output}, false};
        },
        &display);
    kit::Attach(speech, speech);
    ResetRunState();
    SetPresentation({.speechWordPauseMs = 0});
    kit::FastWrite("first", 1, 1, 0x1F);
    const int64_t deadline = kit::NowMs() + 50;
    if (lineFirst) {
      kit::GotoXY(1, 3);
      kit::Write("a line");
    } else {
      kit::WaitForKeyUntil(deadline);
    }
    ASSERT_GE(display.calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(display.calls.begin(),
                                       display.calls.begin() + 3),
              (std::vector<std::string>{"shown first", "awaited", "looked"}));
    EXPECT_EQ(display.awaitedUntil, lineFirst ? -1 : deadline);
  }
}

// An output whose server goes away (and comes back) while the program
// runs.
class DyingOutput : public RecordingOutput {
 public:
  bool Reachable() const override { return up; }
  bool up = true;
};

TEST_F(SpeechHostTest, WhileTheOutputIsGoneTheSpeechLineIsOnTheScreen) {
  DyingOutput output;
  Start(&output);
  SetPresentation({.speechWordPauseMs = 0});
  std::vector<bool> moves;
  speech->OnSpeechLineMoved([&moves](bool onScreen) {
    moves.push_back(onScreen);
    SetPresentation({.speechWordPauseMs = onScreen ? 10 : 0});
  });
  const int64_t before = kit::NowMs();
  Say("ab cd", false, false, {});
  EXPECT_EQ(kit::NowMs(), before);
  kit::WaitForKeyUntil(kit::NowMs() + 100);
  for (const auto& f : HeardFrames())
    EXPECT_EQ(Row(f.shown, 1).substr(0, 31), kTitle);  // nothing of it shown

  output.up = false;
  kit::WaitForKeyUntil(kit::NowMs() + 100);  // a wait notices it
  display.frames.clear();
  Say("ef gh", false, false, {});
  std::vector<std::string> words;
  for (const auto& f : HeardFrames()) words.push_back(Row(f.shown, 1));
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].substr(0, 3), "ef ");
  EXPECT_EQ(words[1].substr(0, 6), "   gh ");
  EXPECT_GE(kit::NowMs(), before + 200 + 30);  // three pauses on the screen

  output.batches.clear();
  output.up = true;
  kit::WaitForKeyUntil(kit::NowMs() + 100);
  kit::WaitForKeyUntil(kit::NowMs() + 100);
  display.frames.clear();
  Say("ij", false, false, {});
  kit::WaitForKeyUntil(kit::NowMs() + 100);
  for (const auto& f : HeardFrames())
    EXPECT_EQ(Row(f.shown, 1).substr(0, 31), kTitle);
  EXPECT_EQ(moves, (std::vector<bool>{true, false}));
  // Said once that it is back, then the words as before.
  EXPECT_EQ(output.batches,
            (std::vector<std::vector<std::string>>{{"ef gh"},
                                                   {SpeechHost::kSpeechBack},
                                                   {"ij"}}));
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
      display, std::vector<SpeechOutput*>{&voice, &braille}, &display);
  kit::Attach(*speech, *speech);
  ResetRunState();
  SetPresentation({.speechWordPauseMs = 0});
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
  SetPresentation({.speechWordPauseMs = 0});
  Say("ab cd", false, false, {});
  bool alone = false;
  for (const auto& f : display.frames)
    alone |= f.heard && Row(f.shown, 1) == "ab" + std::string(78, ' ');
  EXPECT_TRUE(alone);
  kit::WaitForKeyUntil(kit::NowMs() + 100);
  EXPECT_EQ(braille.events, (std::vector<std::string>{"say:ab cd"}));
}

// A braille display beside the speech that is lost and comes back: the
// speech says so, once each way.
TEST_F(SpeechHostTest, ABrailleDisplayLostAndBackIsSaidThroughTheSpeech) {
  struct GoneDisplay : ShowingOutput {
    bool Reachable() const override { return up; }
    bool up = true;
  } braille;
  RecordingOutput voice;
  speech = std::make_unique<SpeechHost>(
      display, std::vector<SpeechOutput*>{&voice, &braille}, &display);
  kit::Attach(*speech, *speech);
  ResetRunState();
  SetPresentation({.speechWordPauseMs = 0});
  kit::WaitForKeyUntil(kit::NowMs() + 100);
  EXPECT_TRUE(voice.batches.empty());
  braille.up = false;
  kit::WaitForKeyUntil(kit::NowMs() + 100);
  kit::WaitForKeyUntil(kit::NowMs() + 100);
  braille.up = true;
  kit::WaitForKeyUntil(kit::NowMs() + 100);
  EXPECT_EQ(voice.batches, (std::vector<std::vector<std::string>>{
                               {SpeechHost::kBrailleLost},
                               {SpeechHost::kBrailleBack}}));
}

}  // namespace
}  // namespace kq
