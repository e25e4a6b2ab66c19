/*
 * Checks how text is cut into words that are written one at a time on row 1, in the background's
 * own colour, each held for a pause. Say does the whole job: it opens the line as a window, writes
 * the words and closes it again, so that row 1 and the text state come back. The SpeechLine tests
 * take the same steps by hand with OpenSpeechLine, SpeakWord and CloseTopWindow. Results are read
 * from the host's list of heard writes, its clock and the kit's video cells.
 */
#include "screen/speech_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/crt.h"
#include "kit/windows.h"
#include "screen/windows_boxes.h"
#include "support/test_machine.h"

namespace kq {
namespace {

// The words written on the speech line, each with its trailing space.
std::vector<std::string> SpokenWords(const HeadlessHost& host) {
  std::vector<std::string> words;
  for (const HeardWrite& h : host.heard)
    if (h.speechLine) words.push_back(h.text);
  return words;
}

// Adds the space that follows a spoken word, so the case tables can leave it out. The list is
// taken by value and changed in place.
std::vector<std::string> WithSpaces(std::vector<std::string> words) {
  for (std::string& w : words) w += ' ';
  return words;
}

TEST(PunctuationNames, EveryMarkHasExactlyOneName) {
  int named = 0;
  // Trying all 256 byte values finds both a mark without a name and a name for a byte that is not
  // a mark. Indexes start at 1, and 0 means the byte is no mark.
  for (int c = 0; c < 256; ++c) {
    const bool mark = Contains(PunctuationMarks, static_cast<uint8_t>(c));
    EXPECT_EQ(PunctuationIndex(static_cast<uint8_t>(c)) > 0, mark) << c;
    if (mark) ++named;
  }
  // Printable ASCII has 95 characters, the space included. Less the 62 letters and digits that
  // leaves 33, numbered here from the space (1) to the tilde (33).
  EXPECT_EQ(named, 33);
  EXPECT_EQ(Alphanumerics.count(), 62u);
  EXPECT_EQ(Capitals.count(), 26u);
  EXPECT_EQ(PunctuationIndex(' '), 1);
  EXPECT_EQ(PunctuationIndex('~'), 33);
  EXPECT_EQ(PunctuationName(';'), "cemi");
  EXPECT_EQ(PunctuationName('\\'), "back slash");
  EXPECT_EQ(PunctuationName('a'), "");
}

TEST(Say, SplitsTextIntoWords) {
  const CharSet none;
  const CharSet space = Chars({' '});
  struct Case {
    const char* text;
    // With spelled, letters and digits go out one by one. With names, marks and spaces are spoken
    // by name and CAP goes before a capital; exceptions lists the marks that then stay unspoken.
    bool spelled, names;
    CharSet exceptions;
    std::vector<std::string> words;
  };
  // "Hello, World." gives 7 pieces with names on, 15 when also spelled, and 2 with both off. A run
  // of capitals such as ASDF gets a single CAP. A mark ends a word even when it is not spoken, so
  // "don't" becomes "don" and "t", and the bytes 0x01 and 0xE9 split words in the same way.
  const Case cases[] = {
      {"Hello, World.",
       false,
       true,
       none,
       {"CAP", "Hello", "comma", "space", "CAP", "World", "dot"}},
      {"Hello, World.",
       true,
       true,
       none,
       {"CAP", "H", "e", "l", "l", "o", "comma", "space", "CAP", "W", "o", "r",
        "l", "d", "dot"}},
      {"Hello, World.", false, false, none, {"Hello", "World"}},
      {"don't", false, false, none, {"don", "t"}},
      {"ASDF", false, true, none, {"CAP", "ASDF"}},
      {"jk2L", true, false, none, {"j", "k", "2", "L"}},
      {"...", false, false, none, {}},
      {" a  b ",
       false,
       true,
       none,
       {"space", "a", "space", "space", "b", "space"}},
      {" a, b ", false, true, space, {"a", "comma", "b"}},
      {"x\x01y\xE9z", false, false, none, {"x", "y", "z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    test::TestMachine machine;
    Say(c.text, c.spelled, c.names, c.exceptions);
    EXPECT_EQ(SpokenWords(machine.host), WithSpaces(c.words));
    // The line must be closed again on every path, also for "...", which opens it but yields no
    // words.
    EXPECT_EQ(kit::WindowCount(), 0);
    EXPECT_FALSE(kit::SpeechLineOpen());
  }
}

TEST(Say, WordsTravelAlongRowOne) {
  test::TestMachine machine;
  Say("one two", false, false, CharSet{});
  ASSERT_EQ(machine.host.heard.size(), 2u);
  EXPECT_EQ(machine.host.heard[0].col, 1);
  EXPECT_EQ(machine.host.heard[0].row, 1);
  // "one " fills columns 1 to 4, so the second word starts in column 5 and does not overwrite the
  // first.
  EXPECT_EQ(machine.host.heard[1].col, 5);
  EXPECT_EQ(machine.host.heard[1].row, 1);
  EXPECT_EQ(machine.host.SpeechText(), "one two ");
}

TEST(Say, SilentWhenSpeechLineOffOrEmpty) {
  test::TestMachine machine;
  kit::SetWindowStackLimit(0);  // opening a window would end the program
  Say("", false, true, CharSet{});
  // The empty text comes first, while the line is still on, so each of the two reasons for silence
  // is tested by itself.
  SpeechLineOff = true;
  Say("hello", false, true, CharSet{});
  EXPECT_TRUE(machine.host.heard.empty());
}

TEST(Say, MarksOnlyStillOpenTheSpeechWindow) {
  test::TestMachine machine;
  kit::SetWindowStackLimit(0);
  machine.host.Press("a");
  // The text gives no words but is not empty, so Say opens the line all the same. With no room on
  // the window stack that ends the program, seen here as an exception.
  EXPECT_THROW(Say("...", false, false, CharSet{}), ProgramEnd);
}

TEST(Say, RowOneAndTheTextStateComeBack) {
  test::TestMachine machine;
  kit::FastWrite(" Keyquill Demo  title row ", 1, 1, 0x1F);
  // Area, colour, cursor place and cursor shape are all set by hand before Say, so that a value it
  // resets instead of restoring can show up below.
  kit::SetTextArea(5, 8, 60, 20);
  kit::SetTextAttr(0x4E);
  kit::GotoXY(3, 4);
  kit::SetCursorShape(CursorShape::Block);
  // A copy, taken before Say runs; a reference could follow later changes and compare the screen
  // with itself.
  const VideoState before = kit::Video();
  Say("Type the home row keys now.", true, true, CharSet{});
  EXPECT_FALSE(machine.host.heard.empty());
  EXPECT_EQ(kit::Video().cells, before.cells);
  EXPECT_EQ(kit::Video().cursorCol, before.cursorCol);
  EXPECT_EQ(kit::Video().cursorRow, before.cursorRow);
  EXPECT_EQ(kit::GetCursorShape(), CursorShape::Block);
  EXPECT_EQ(kit::TextAttr(), 0x4E);
  EXPECT_EQ(kit::CurrentTextArea().x1, 5);
  EXPECT_EQ(kit::CurrentTextArea().y2, 20);
}

TEST(Say, KeyPressedDuringItStopsAfterTheCurrentWord) {
  test::TestMachine machine;
  kit::FastWrite("status", 1, 1, 0x1F);
  const VideoState before = kit::Video();
  std::string text;
  for (int i = 0; i < 30; ++i) text += "word ";
  // The opened line is held for one pause before the first word, so with a pause of P ms the
  // fourth word stands from 4P to 5P. For P = 10 that is 40 to 50, and 45 falls inside.
  machine.host.Press("x", 45);  // during the fourth word's pause
  Say(text, false, false, CharSet{});
  const auto words = SpokenWords(machine.host);
  EXPECT_EQ(words.size(), 4u);
  for (const std::string& w : words) EXPECT_EQ(w, "word ");
  EXPECT_EQ(kit::Video().cells, before.cells);
  EXPECT_EQ(kit::WindowCount(), 0);
  EXPECT_FALSE(kit::SpeechLineOpen());
  EXPECT_TRUE(kit::KeyPressed());  // the key is left for the caller
  EXPECT_EQ(kit::ReadKey(), 'x');
}

TEST(Say, KeyAlreadyWaitingStillGivesLeadingSpacesAndTheFirstPiece) {
  test::TestMachine machine;
  machine.host.Press("x", 0);
  ASSERT_TRUE(kit::KeyPressed());
  // A waiting key does not silence Say altogether: the leading spaces and the first piece, CAP
  // with its word, still go out. The comma and "there" are dropped.
  Say("  Hi, there", false, true, CharSet{});
  EXPECT_EQ(SpokenWords(machine.host),
            WithSpaces({"space", "space", "CAP", "Hi"}));
  EXPECT_EQ(kit::ReadKey(), 'x');
}

TEST(Say, EachWordStaysForThePause) {
  test::TestMachine machine;
  SetPresentation({.speechWordPauseMs = 25});
  Say("a b c", false, false, CharSet{});
  const auto& heard = machine.host.heard;
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].timeMs, 25);  // the opened line, before the first word
  EXPECT_EQ(heard[1].timeMs - heard[0].timeMs, 25);
  EXPECT_EQ(heard[2].timeMs - heard[1].timeMs, 25);
  // Four pauses of 25 ms: one after the line opens and one after each of the three words, which
  // are written at 25, 50 and 75.
  EXPECT_EQ(machine.host.NowMs(), 100);  // also before row 1 comes back
}

TEST(Say, NoPauseWhenTurnedOff) {
  test::TestMachine machine;
  SetPresentation({.speechWordPauseMs = 0});
  Say("a b c", false, false, CharSet{});
  EXPECT_EQ(machine.host.NowMs(), 0);
}

TEST(SpeechLine, WordsAreInvisibleOnTheCornerCellsBackground) {
  struct Case {
    uint8_t corner, words;
  };
  // The high half of the corner's attribute, top bit included, is copied into the low half, which
  // holds the letter's colour: 0x1F gives 0x11 and 0x9F gives 0x99.
  const Case cases[] = {{0x1F, 0x11}, {0x70, 0x77}, {0x9F, 0x99}, {0x07, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.corner));
    test::TestMachine machine;
    // Colours all 80 cells of row 1, so column 7 can show later that opening the line left the
    // rest of the row alone.
    kit::ChangeAttribute(80, 1, 1, c.corner);
    OpenSpeechLine();
    EXPECT_TRUE(kit::SpeechLineOpen());
    SpeakWord("hello");
    EXPECT_EQ(kit::Video().At(1, 1).ch, 'h');
    EXPECT_EQ(kit::Video().At(1, 1).attr, c.words);
    EXPECT_EQ(kit::Video().At(6, 1).attr, c.words);   // the space
    EXPECT_EQ(kit::Video().At(7, 1).attr, c.corner);  // not cleared
    CloseTopWindow();
    EXPECT_FALSE(kit::SpeechLineOpen());
    EXPECT_EQ(kit::Video().At(1, 1).attr, c.corner);
  }
}

TEST(SpeechLine, WordThatDoesNotFitStartsAFreshRow) {
  test::TestMachine machine;
  kit::FastWrite(std::string(80, 'x'), 1, 1, 0x1F);
  OpenSpeechLine();
  kit::GotoXY(70, 1);
  SpeakWord("abcdefghijk");  // 11 > 80 - 70
  // The old row is blanked, not written over: 11 letters, a space and 68 blanks make 80 columns,
  // and the cursor stands in column 13.
  EXPECT_EQ(HeadlessHost::RowText(kit::Video(), 1),
            "abcdefghijk " + std::string(68, ' '));
  // The fresh row takes the hidden colour up to its last column, while a row that was just opened
  // keeps its own.
  EXPECT_EQ(kit::Video().At(80, 1).attr, 0x11);
  EXPECT_EQ(kit::WhereX(), 13);
  CloseTopWindow();
  EXPECT_EQ(HeadlessHost::RowText(kit::Video(), 1), std::string(80, 'x'));
}

// A word whose space lands in column 80 fits; writing that space wraps and
// scrolls the row away, so the word must be on the screen for its pause
// before the space goes out.
TEST(SpeechLine, WordEndingAtTheRightEdgeIsShownBeforeItScrolls) {
  test::TestMachine machine;
  machine.host.Snapshot("pause", 5);
  OpenSpeechLine();
  kit::GotoXY(70, 1);
  SpeakWord("abcdefghij");  // 10 = 80 - 70
  // The snapshot is ordered in advance for 5 ms, while SpeakWord is still waiting. After the call
  // the row has scrolled and the word can no longer be read from the screen.
  EXPECT_EQ(test::TextAt(machine.host.SnapshotAt("pause"), 70, 1, 10),
            "abcdefghij");
  ASSERT_FALSE(machine.host.heard.empty());
  EXPECT_EQ(machine.host.heard.front().col, 70);
  EXPECT_EQ(machine.host.SpeechText(), "abcdefghij ");
  // The letters fill columns 70 to 79 and the space column 80, so the cursor wraps to column 1 and
  // the next word finds an empty row.
  EXPECT_EQ(kit::WhereX(), 1);
  SpeakWord("next");
  EXPECT_EQ(HeadlessHost::RowText(kit::Video(), 1),
            "next" + std::string(76, ' '));
  CloseTopWindow();
}

TEST(SpeechLine, EmptyWordWritesNothing) {
  test::TestMachine machine;
  OpenSpeechLine();
  SpeakWord("");
  EXPECT_TRUE(machine.host.heard.empty());
  // Not even the trailing space goes out for an empty word, or the cursor would be in column 2.
  EXPECT_EQ(kit::WhereX(), 1);
  CloseTopWindow();
}

}  // namespace
}  // namespace kq
