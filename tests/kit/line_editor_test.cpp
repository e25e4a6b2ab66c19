// The one-line editor: its keys, insert and overtype, the field's limit,
// cancelling, the options, and what a screen reader hears while typing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/crt.h"
#include "kit/line_editor.h"
#include "support/test_machine.h"

namespace kq {
namespace {

using test::TextAt;

// The three bytes differ from one another and from the 0x07 used for the surroundings, so a cell
// drawn in the wrong colour cannot pass a check by chance.
constexpr kit::EditAttrs kAttrs = {0x1A, 0x1E, 0x4F};

class LineEditorTest : public ::testing::Test {
 protected:
  // The editor's options live outside the fixture, so they are reset on both sides of a test: one
  // that turns on insert mode or upper case must not change the next.
  LineEditorTest() { kit::ResetEditorOptions(); }
  ~LineEditorTest() override { kit::ResetEditorOptions(); }

  // Scripts `keys` (a name per key, or "=text" for typed text) and edits.
  bool Edit(const std::vector<std::string>& keys, std::string& text,
            int maxLen = 27) {
    // The whole script is queued before the editor starts, so it has to end with a key that ends
    // the edit, such as Enter or Esc; otherwise ReadString runs out of keys and throws
    // ScriptExhausted.
    for (const std::string& k : keys) {
      if (k.starts_with("="))
        m.host.Type(k.substr(1));
      else
        m.host.Press(k);
    }
    // `text` is both the starting content and the result. True means cancelled, false means
    // accepted. With an empty prompt the field itself begins at column 33, row 10.
    return kit::ReadString("", 33, 10, maxLen, kAttrs, text);
  }

  test::TestMachine m;
};

struct EditCase {
  std::vector<std::string> keys;
  std::string expected;
};

TEST_F(LineEditorTest, EditingKeysInInsertMode) {
  // The mode decides these results: in the first case "b" is typed with the cursor on "c", giving
  // "abc" here but "ab" when overtyping.
  kit::EditorOptions().insertByDefault = true;
  const std::vector<EditCase> cases = {
      {{"=ac", "Left", "=b"}, "abc"},
      {{"=bc", "Home", "=a", "End", "=d"}, "abcd"},
      {{"=abc", "Backspace"}, "ab"},
      {{"=abc", "Home", "Delete"}, "bc"},
      {{"=abc", "Home", "Right", "Delete"}, "ac"},
      {{"=abc", "Home", "Backspace", "Left", "Left"},
       "abc"},                                     // nothing left of it
      {{"=abc", "Delete", "Right"}, "abc"},        // nothing right of it
      {{"=abc", "Home", "Insert", "=XY"}, "XYc"},  // Insert: overtype
      {{"=ab", "Insert", "=cd"}, "abcd"},  // overtype at the end appends
      {{"=a", "Ctrl+A", "Tab", "F5", "=b"}, "ab"},  // other keys do nothing
  };
  for (const EditCase& c : cases) {
    std::string text;
    // Enter is added to a copy of the keys, since the cases are const. All cases share one host,
    // so a key left unread by one would end up in the next.
    EXPECT_FALSE(Edit(
        [&] {
          auto keys = c.keys;
          keys.push_back("Enter");
          return keys;
        }(),
        text))
        << c.expected;
    EXPECT_EQ(text, c.expected);
  }
}

TEST_F(LineEditorTest, OvertypeByDefaultUnlessTheOptionSaysInsert) {
  std::string text = "abc";
  Edit({"Home", "=X", "Enter"}, text);
  EXPECT_EQ(text, "Xbc");
  kit::EditorOptions().insertByDefault = true;
  text = "abc";
  Edit({"Home", "=X", "Enter"}, text);
  EXPECT_EQ(text, "Xabc");
}

TEST_F(LineEditorTest, FieldRefusesTheCharacterThatDoesNotFit) {
  kit::EditorOptions().insertByDefault = true;
  const std::string full(27, 'q');
  std::string text;
  Edit({"=" + full + "z", "Enter"}, text);
  EXPECT_EQ(text, full);
  // Reads 28 cells, one more than the field holds, to show that the refused "z" was not drawn past
  // its end either.
  EXPECT_EQ(TextAt(kit::Video(), 33, 10, 28), full + " ");
  // Inserting into a full field is refused too, overtyping is not.
  text = "abc";
  // With a limit of 3, "X" is refused and the cursor stays on "a"; Insert then switches to
  // overtype, and "Y" replaces that "a".
  Edit({"Home", "=X", "Insert", "=Y", "Enter"}, text, 3);
  EXPECT_EQ(text, "Ybc");
}

TEST_F(LineEditorTest, EscapeAndCtrlBreakCancelAndKeepTheText) {
  for (const char* key : {"Esc", "Ctrl+Break"}) {
    std::string text = "keep";
    // Typing first makes the edited content differ from "keep", so the check proves the edit is
    // dropped. The cancelling key ends the script without Enter.
    EXPECT_TRUE(Edit({"=xyz", key}, text)) << key;
    EXPECT_EQ(text, "keep") << key;
  }
}

TEST_F(LineEditorTest, TrimmingIsAnOption) {
  kit::EditorOptions().insertByDefault = true;
  std::string text;
  Edit({"=  a b  ", "Enter"}, text);
  EXPECT_EQ(text, "a b");
  kit::EditorOptions().trimBlanks = false;
  // The first edit left "a b" here, which would otherwise be the second edit's starting content.
  text.clear();
  Edit({"=  a b  ", "Enter"}, text);
  EXPECT_EQ(text, "  a b  ");
}

TEST_F(LineEditorTest, ForcedUpperCaseShowsWhileTyping) {
  kit::EditorOptions().forceUpper = true;
  kit::EditorOptions().insertByDefault = true;
  m.host.Type("mary");
  KeyEvent accented;  // é through the terminal's input method
  accented.key = Key::Text;
  accented.text = 0x82;
  m.host.Event(accented);
  std::string text;
  // No Enter is scripted: the exception stops the editor in mid-edit, so the screen shows what was
  // drawn while typing and not a result converted on acceptance. Code 0x82 is é and 0x90 is É in
  // code page 437.
  EXPECT_THROW(kit::ReadString("", 33, 10, 27, kAttrs, text), ScriptExhausted);
  EXPECT_EQ(TextAt(m.host.Screen(), 33, 10, 5), "MARY\x90");
}

TEST_F(LineEditorTest, TypedCharactersAreHeardAtTheirCells) {
  kit::EditorOptions().insertByDefault = true;
  std::string text;
  Edit({"=ab", "Home", "=c", "Enter"}, text);
  // Three typed characters give exactly three reports: neither Home nor the redrawing of "ab" one
  // cell to the right adds one.
  ASSERT_EQ(m.host.heard.size(), 3u);
  EXPECT_EQ(m.host.heard[0].text, "a");
  EXPECT_EQ(m.host.heard[0].col, 33);
  EXPECT_EQ(m.host.heard[1].col, 34);
  EXPECT_EQ(m.host.heard[2].text, "c");
  EXPECT_EQ(m.host.heard[2].col, 33);
  EXPECT_EQ(m.host.heard[2].row, 10);
  EXPECT_EQ(TextAt(kit::Video(), 33, 10, 3), "cab");
}

TEST_F(LineEditorTest, FieldColoursPromptAndWhatIsRestored) {
  kit::SetTextArea(17, 10, 61, 10);
  kit::SetTextAttr(0x07);
  kit::SetCursorShape(CursorShape::Hidden);
  // Code 1 is shown as 1 + 0x40 = 0x41, "A", in the control colour, and takes a single cell.
  std::string text = "a\x01";  // a control character shows as ^-letter
  m.host.Press("Enter");
  kit::ReadString("Name: ", 20, 12, 5, kAttrs, text);
  const VideoState& v = kit::Video();
  // The six-character prompt fills columns 20 to 25 and the five-cell field 26 to 30, so column 31
  // is the first that must keep the surrounding 0x07.
  EXPECT_EQ(TextAt(v, 20, 12, 11), "Name: aA   ");
  EXPECT_EQ(v.At(20, 12).attr, kAttrs.prompt);
  EXPECT_EQ(v.At(26, 12).attr, kAttrs.text);
  EXPECT_EQ(v.At(27, 12).attr, kAttrs.control);
  EXPECT_EQ(v.At(30, 12).attr, kAttrs.text);
  EXPECT_EQ(v.At(31, 12).attr, 0x07);
  EXPECT_EQ(m.host.heard.front().text, "Name: ");
  // The caller's text area, attribute and cursor shape come back.
  EXPECT_EQ(kit::CurrentTextArea().x1, 17);
  EXPECT_EQ(kit::CurrentTextArea().y2, 10);
  EXPECT_EQ(kit::TextAttr(), 0x07);
  EXPECT_EQ(v.cursorShape, CursorShape::Hidden);
}

TEST_F(LineEditorTest, LastCellOfTheScreenDoesNotScroll) {
  kit::EditorOptions().insertByDefault = true;
  // A marker on the top row: if writing the last cell, column 80 of row 25, scrolled the screen,
  // it would move away.
  kit::FastWrite("top", 1, 1, 0x07);
  std::string text;
  m.host.Type("xyz").Press("Enter");
  kit::ReadString("", 78, 25, 3, kAttrs, text);
  EXPECT_EQ(text, "xyz");
  EXPECT_EQ(TextAt(kit::Video(), 78, 25, 3), "xyz");
  EXPECT_EQ(TextAt(kit::Video(), 1, 1, 3), "top");
  EXPECT_EQ(m.host.heard.back().col, 80);
}

}  // namespace
}  // namespace kq
