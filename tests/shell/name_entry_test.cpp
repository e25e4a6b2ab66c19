// The student's name: the normalising rule and the entry screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/crt.h"
#include "kit/line_editor.h"
#include "kit/windows.h"
#include "shell/color_scheme_choice.h"
#include "shell/name_entry.h"
#include "support/test_machine.h"

namespace kq {
namespace {

using test::TextAt;

TEST(NormaliseNameTest, Rule) {
  const std::pair<std::string, std::string> cases[] = {
      {"mary", "MARY"},
      {"  Mary   Ann  Smith    Jones", "MARY ANN SMITH"},
      {"        ", ""},
      {"", ""},
      {"\tmary\x01", "MARY"},  // outer control characters go
      {"\x82lise \x8A"
       "ve",
       "\x90LISE EVE"},  // é -> É, è -> E
      {"\x87"
       "a \xA4o \x94l",
       "\x80"
       "A \xA5O \x99L"},  // ç ñ ö
      {"abcdefghij klmnopqrst uvwxyz", "ABCDEFGHIJ KLMNOPQRST UVWXY"},
      {"abcdefghijklmnopqrstuvwxyzabc", "ABCDEFGHIJKLMNOPQRSTUVWXYZA"},
      // The cut comes after the trimming, so a space can end the result.
      {"abcdefghijklmnopqrstuvwxyz b", "ABCDEFGHIJKLMNOPQRSTUVWXYZ "},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(NormaliseName(input), expected) << input;
}

class NameEntryTest : public ::testing::Test {
 protected:
  NameEntryTest() {
    // The editor options start-up sets for the name entry.
    kit::EditorOptions() = {
        .forceUpper = true, .trimBlanks = false, .insertByDefault = true};
    kit::SetTextAttr(0x1F);
    kit::ClrScr();
  }
  ~NameEntryTest() override { kit::ResetEditorOptions(); }

  test::TestMachine m;
};

TEST_F(NameEntryTest, ScreenWhileTyping) {
  m.host.Type("mary");
  EXPECT_THROW(AskStudentName(), ScriptExhausted);
  const VideoState& v = m.host.Screen();
  const uint8_t emphasis = ColorScheme.EmphasisAttr;
  EXPECT_EQ(StudentName, " ");
  EXPECT_NE(
      m.host.RowText(2).find("Type your name, then press Enter to accept it"),
      std::string::npos);
  EXPECT_NE(m.host.RowText(4).find("or Escape to cancel."), std::string::npos);
  // The framed window from (16, 9) to (62, 11).
  EXPECT_EQ(v.At(16, 9).ch, 0xD5);
  EXPECT_EQ(v.At(62, 11).ch, 0xBE);
  EXPECT_EQ(TextAt(v, 18, 10, 15), "Student name : ");
  EXPECT_EQ(v.At(18, 10).attr, emphasis);
  EXPECT_EQ(v.At(32, 10).attr, emphasis);
  // Typed in upper case, in the field from column 33.
  EXPECT_EQ(TextAt(v, 33, 10, 5), "MARY ");
  EXPECT_EQ(v.At(33, 10).attr, emphasis);
  EXPECT_EQ(v.At(59, 10).attr, emphasis);
  EXPECT_EQ(v.cursorCol, 37);
}

struct EntryCase {
  std::vector<std::string> keys;  // "=text" types text
  bool accepted;
  std::string name;
};

TEST_F(NameEntryTest, AcceptedOrCancelled) {
  const std::vector<EntryCase> cases = {
      {{"Enter"}, true, "STUDENT"},
      {{"=        ", "Enter"}, true, "STUDENT"},
      {{"=  mary  ann   smith jones", "Enter"}, true, "MARY ANN SMITH"},
      {{"=abcdefghijklmnopqrstuvwxyzab", "Enter"},
       true,
       "ABCDEFGHIJKLMNOPQRSTUVWXYZA"},  // the 28th is refused
      {{"=mary", "Esc"}, false, " "},
      {{"=mary", "Ctrl+Break"}, false, " "},
  };
  for (const EntryCase& c : cases) {
    test::TestMachine fresh;
    kit::SetTextAttr(0x1F);
    kit::ClrScr();
    const VideoState before = kit::Video();
    for (const std::string& k : c.keys) {
      if (k.starts_with("="))
        fresh.host.Type(k.substr(1));
      else
        fresh.host.Press(k);
    }
    EXPECT_EQ(AskStudentName(), c.accepted) << c.keys.front();
    EXPECT_EQ(StudentName, c.name);
    // Both windows are closed and the screen is as it was.
    EXPECT_EQ(kit::WindowCount(), 0);
    EXPECT_EQ(kit::Video().cells, before.cells);
  }
}

}  // namespace
}  // namespace kq
