// The pick list: geometry and colours, restoring what it covers, its own
// movement keys, and select keys that take precedence over them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/crt.h"
#include "kit/menu.h"
#include "support/test_machine.h"

namespace kq {
namespace {

using test::TextAt;

constexpr kit::PickListFrame kFrame = {0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xB3};
// Distinct colours, so that each role can be told apart on the screen.
constexpr kit::PickListColors kColors = {0x1F, 0x5E, 0x17, 0x70,
                                         0x1E, 0x1B, 0x18, 0x00};

class PickListTest : public ::testing::Test {
 protected:
  // Five items with keys 10..50; the longest text has 12 characters.
  void AddFive(kit::PickList& list) {
    const char* texts[] = {"Apple", "Banana split", "Cherry", "Date", "Elder"};
    for (int i = 0; i < 5; ++i) list.AddItem(texts[i], (i + 1) * 10, 1);
  }

  kit::PickChoice ChooseAfter(kit::PickList& list,
                              const std::vector<std::string>& keys) {
    for (const std::string& k : keys) m.host.Press(k);
    return list.Choose();
  }

  test::TestMachine m;
};

TEST_F(PickListTest, FrameItemsAndColoursSitWhereTheCornerSays) {
  kit::PickList list(20, 9, kFrame, kColors);
  list.SetHeader("Fruit");
  AddFive(list);
  list.SetDisabled(40, true);
  list.Highlight(20);
  list.Show();
  const VideoState& v = kit::Video();

  // Interior: the longest item plus a blank either side = 14 columns.
  EXPECT_EQ(list.Right(), 35);
  EXPECT_EQ(list.Bottom(), 15);
  EXPECT_EQ(v.At(20, 9).ch, 0xDA);
  EXPECT_EQ(v.At(35, 9).ch, 0xBF);
  EXPECT_EQ(v.At(20, 15).ch, 0xC0);
  EXPECT_EQ(v.At(35, 15).ch, 0xD9);
  EXPECT_EQ(v.At(21, 15).ch, 0xC4);
  EXPECT_EQ(v.At(20, 12).ch, 0xB3);
  EXPECT_EQ(v.At(35, 12).ch, 0xB3);
  EXPECT_EQ(v.At(20, 9).attr, kColors.frame);
  // The header is centred in the top edge in its own colour.
  EXPECT_EQ(TextAt(v, 25, 9, 5), "Fruit");
  EXPECT_EQ(v.At(25, 9).attr, kColors.header);

  EXPECT_EQ(TextAt(v, 21, 10, 14), " Apple        ");
  EXPECT_EQ(TextAt(v, 21, 11, 14), " Banana split ");
  // The bar covers the whole interior row.
  for (int col = 21; col <= 34; ++col)
    EXPECT_EQ(v.At(col, 11).attr, kColors.selected);
  // Select letter in its colour, the rest in the body colour.
  EXPECT_EQ(v.At(22, 10).attr, kColors.selectLetter);
  EXPECT_EQ(v.At(23, 10).attr, kColors.body);
  EXPECT_EQ(v.At(21, 12).attr, kColors.body);
  EXPECT_EQ(v.At(22, 13).attr, kColors.disabled);
  EXPECT_EQ(v.At(30, 13).attr, kColors.disabled);
}

TEST_F(PickListTest, RemovePutsBackExactlyWhatWasCovered) {
  for (int row = 1; row <= 25; ++row)
    kit::FastWrite(std::string(80, static_cast<char>('A' + row)), 1, row,
                   static_cast<uint8_t>(row));
  const VideoState before = kit::Video();
  kit::PickList list(70, 20, kFrame, kColors);  // runs off the right edge
  AddFive(list);
  list.Show();
  EXPECT_NE(kit::Video().cells, before.cells);
  list.Remove();
  EXPECT_EQ(kit::Video().cells, before.cells);
}

TEST_F(PickListTest, FixedWidthCutsLongItems) {
  kit::PickList list(1, 1, kFrame, kColors);
  list.SetWidth(6);
  list.AddItem("Strawberry", 1);
  list.Show();
  EXPECT_EQ(TextAt(kit::Video(), 1, 2, 8), "\xB3 Stra \xB3");
}

struct MoveCase {
  std::vector<std::string> keys;
  int expected;  // item key highlighted at Enter
};

TEST_F(PickListTest, OwnMovementKeys) {
  // Start on Cherry (30); Date (40) is disabled and skipped.
  const std::vector<MoveCase> cases = {
      {{"Up"}, 20},
      {{"Down"}, 50},
      {{"Home"}, 10},
      {{"End"}, 50},
      {{"Ctrl+E"}, 20},
      {{"Ctrl+W"}, 20},
      {{"Ctrl+X"}, 50},
      {{"Ctrl+Z"}, 50},
      {{"Ctrl+Q", "r"}, 10},
      {{"Ctrl+Q", "Ctrl+R"}, 10},
      {{"Ctrl+Q", "c"}, 50},
      {{"Ctrl+Q", "x"}, 30},           // not a Ctrl-Q command
      {{"Up", "Up", "Up", "Up"}, 10},  // no wrap at the top
      {{"Down", "Down"}, 50},          // nor at the bottom
      {{"PgUp"}, 30},
      {{"b"}, 30},  // options are off
      {{"Tab", "Left"}, 30},
  };
  for (const MoveCase& c : cases) {
    kit::PickList list(1, 1, kFrame, kColors);
    AddFive(list);
    list.SetDisabled(40, true);
    list.Highlight(30);
    std::vector<std::string> keys = c.keys;
    keys.push_back("Enter");
    kit::PickChoice choice = ChooseAfter(list, keys);
    EXPECT_EQ(choice.itemKey, c.expected) << c.keys.front();
    EXPECT_EQ(choice.endKey, kit::kMenuEnter);
    list.Remove();
  }
}

TEST_F(PickListTest, PageKeysAndSelectLettersWhenAskedFor) {
  kit::PickList list(1, 1, kFrame, kColors);
  list.AddItem("Apple", 1, 1);
  list.AddItem("Avocado", 2, 1);
  list.AddItem("Banana", 3, 1);
  list.AddItem("Cherry", 4, 1);
  list.SetPageKeys(true);
  list.SetLetterSelect(true);
  EXPECT_EQ(ChooseAfter(list, {"PgDn", "Enter"}).itemKey, 4);
  EXPECT_EQ(ChooseAfter(list, {"PgUp", "Enter"}).itemKey, 1);
  // The next item with the letter, either case, round the end of the list.
  EXPECT_EQ(ChooseAfter(list, {"a", "Enter"}).itemKey, 2);
  EXPECT_EQ(ChooseAfter(list, {"A", "Enter"}).itemKey, 1);
  EXPECT_EQ(ChooseAfter(list, {"c", "z", "Enter"}).itemKey, 4);
}

TEST_F(PickListTest, SelectKeysEndTheWaitBeforeTheOwnBindings) {
  kit::PickList list(1, 1, kFrame, kColors);
  AddFive(list);
  list.Highlight(20);
  list.SetSelectKeys(Chars({19, 9, kit::MenuKeyOfScan(72),
                            kit::MenuKeyOfScan(59), kit::MenuKeyOfScan(45)}));
  struct {
    const char* key;
    int endKey;
  } cases[] = {{"Ctrl+S", 19},  // a movement key of the list otherwise
               {"Tab", 9},     {"Up", 200}, {"F1", 187},
               {"Alt+X", 173}, {"Esc", 27}};
  for (const auto& c : cases) {
    kit::PickChoice choice = ChooseAfter(list, {c.key});
    EXPECT_EQ(choice.endKey, c.endKey) << c.key;
    EXPECT_EQ(choice.itemKey, 20) << c.key;
  }
  // Keys that are not select keys keep it waiting.
  kit::PickChoice choice = ChooseAfter(list, {"Ctrl+Z", "F2", "Alt+X"});
  EXPECT_EQ(choice.itemKey, 30);
  EXPECT_EQ(choice.endKey, 173);
}

TEST_F(PickListTest, CursorIsHiddenWhileWaitingAndRestoredAfter) {
  kit::SetCursorShape(CursorShape::HalfBlock);
  kit::GotoXY(5, 20);
  kit::PickList list(10, 3, kFrame, kColors);
  AddFive(list);
  m.host.Press("Down");
  EXPECT_THROW(list.Choose(), ScriptExhausted);
  // The screen as shown during the wait.
  const VideoState& shown = m.host.Screen();
  EXPECT_EQ(shown.cursorShape, CursorShape::Hidden);
  // It waits on the highlighted item, for a screen reader that follows it.
  EXPECT_EQ(shown.cursorRow, 5);
  EXPECT_EQ(shown.At(13, 5).attr, kColors.selected);

  m.host.Press("Enter");
  list.Choose();
  const VideoState& v = kit::Video();
  EXPECT_EQ(v.cursorShape, CursorShape::HalfBlock);
  EXPECT_EQ(v.cursorCol, 5);
  EXPECT_EQ(v.cursorRow, 20);
  EXPECT_TRUE(list.Shown());
}

TEST_F(PickListTest, HighlightMovesTheBarOnTheScreen) {
  kit::PickList list(1, 1, kFrame, kColors);
  AddFive(list);
  list.Show();
  list.Highlight(50);
  EXPECT_EQ(kit::Video().At(4, 2).attr, kColors.body);
  EXPECT_EQ(kit::Video().At(4, 6).attr, kColors.selected);
  list.SetDisabled(50, true);  // the bar leaves a disabled item
  EXPECT_EQ(list.HighlightedKey(), 40);
  list.Highlight(99);  // unknown: stays
  EXPECT_EQ(list.HighlightedKey(), 40);
}

}  // namespace
}  // namespace kq
