// The Student's Menu: its screen, the keys at the list, dispatch to the
// items, the help pages and the exit question.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brochure/brochure.h"
#include "davozazadaz/davoz_azadaz.h"
#include "drills/keyboard_drills.h"
#include "keyboard/learn_keyboard.h"
#include "kit/crt.h"
#include "kit/windows.h"
#include "opentyping/open_typing.h"
#include "screen/keyboard_utils.h"
#include "screen/sound_cues.h"
#include "screen/windows_boxes.h"
#include "shell/color_scheme_choice.h"
#include "shell/main_menu.h"
#include "support/test_machine.h"

namespace kq {
namespace {

using test::TextAt;

// What the test items saw when they ran.
struct Call {
  int item;
  uint8_t lastKeyAtStart;
  bool menuOnScreen;
};
// Lives outside the fixture because the menu procedures take no arguments and have no other way to
// report. A new TestMachine does not empty it, so the loops that record per case clear it
// themselves.
std::vector<Call> calls;
// The recording items store this in LastKey as they return. With 27 the menu goes on; 45 and 173
// make it end the program.
uint8_t lastKeyToLeave = 27;

// The item number is a template argument so that each table slot gets its own function, one that
// knows its number without being passed it.
template <int N>
void RecordingItem() {
  // Cell (20, 9) holds 0xDA, the top left corner of the list's frame, while the menu is on show,
  // so this one cell stands for the whole menu.
  calls.push_back({N, LastKey, kit::ReadCharAt(20, 9) == 0xDA});
  LastKey = lastKeyToLeave;
}

int exitCalls = 0;
void RecordingExit() { ++exitCalls; }

class MainMenuTest : public ::testing::Test {
 protected:
  // The member m is built before this body runs, so the resets happen with a machine already in
  // place. They are needed because the menu's table and the recording variables are globals that
  // outlive a test.
  MainMenuTest() {
    ResetMainMenu();
    ProductTitle = " Keyquill Demo ";
    calls.clear();
    exitCalls = 0;
    lastKeyToLeave = 27;
  }

  // The main menu's table with recording procedures in place of the
  // activities; item 4 runs with the menu left on the screen.
  MenuRecord RecordingTable() {
    // A copy, so the recording procedures never reach the table that MainMenu() hands out.
    MenuRecord t = MainMenu();
    MenuProcedure procs[] = {
        RecordingItem<1>, RecordingItem<2>, RecordingItem<3>, RecordingItem<4>,
        RecordingItem<5>, RecordingItem<6>, RecordingItem<7>};
    for (int i = 0; i < 7; ++i) t.items[i].procedure = procs[i];
    t.items[3].clearsScreen = false;
    t.exitProcedure = RecordingExit;
    return t;
  }

  void Press(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) m.host.Press(k);
  }

  // Runs the menu until the script runs out; false if it returned first.
  bool RunUntilExhausted(MenuRecord& table) {
    // The menu loops on its own, so an empty script, which throws at the next key read, is the
    // normal way out. The last drawn screen stays for the checks.
    try {
      RunMenu(table, MainMenuState());
    } catch (const ScriptExhausted&) {
      return true;
    }
    return false;
  }

  // Gives the program's exit code, or -1 when the script ran out first and -2 when the menu simply
  // returned. Neither can be mistaken for the 0 that callers expect.
  int RunUntilProgramEnd() {
    try {
      RunMenu(MainMenu(), MainMenuState());
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    } catch (const ScriptExhausted&) {
      return -1;
    }
    return -2;
  }

  bool Heard(std::string_view text) const {
    for (const HeardWrite& h : m.host.heard)
      if (h.text.find(text) != std::string::npos) return true;
    return false;
  }

  // The item (1-7) whose row carries the highlight bar, 0 if none.
  int HighlightedRow(const VideoState& v) const {
    // Item n sits on row 9 + n, so item 3 is looked up on row 12. Column 30 lies inside the bar.
    // With more than one row highlighted the lowest on the screen wins.
    int found = 0;
    for (int item = 1; item <= 7; ++item)
      if (v.At(30, 9 + item).attr == ColorScheme.MenuColors.selected)
        found = item;
    return found;
  }

  test::TestMachine m;
};

TEST_F(MainMenuTest, TableNamesAndProcedures) {
  const MenuRecord& t = MainMenu();
  const std::pair<const char*, MenuProcedure> items[] = {
      {"Work with Keyboard Drills on the Disk", KeyboardDrillsActivity},
      {"Make Up Your Own Keyboard Drill", ShowMakeUpDrillNotice},
      {"Play Davoz Azadaz", PlayDavozAzadaz},
      {"Do Open Typing", OpenTypingActivity},
      {"Learn the Keyboard", LearnTheKeyboard},
      {"View Brochure/Ordering Info", ViewBrochure},
      {"Quit", ExitProcedure}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(t.items[i].name, items[i].first);
    EXPECT_EQ(t.items[i].procedure, items[i].second) << i + 1;
    EXPECT_TRUE(t.items[i].clearsScreen);
    EXPECT_FALSE(t.items[i].disabled);
  }
  EXPECT_EQ(t.exitProcedure, ExitProcedure);
  EXPECT_EQ(t.currentItem, 1);
}

// No keys are scripted, so the menu draws itself once and stops at its first key read with item 1
// highlighted.
TEST_F(MainMenuTest, ScreenOfTheMenu) {
  ASSERT_TRUE(RunUntilExhausted(MainMenu()));
  const VideoState& v = m.host.Screen();
  const ColorSchemeRecord& cs = ColorScheme;

  // The list: frame corner at (20, 9), one blank either side of the
  // longest item (37 characters).
  EXPECT_EQ(v.At(20, 9).ch, 0xDA);
  // With 37 characters and two blanks the inside is 39 wide, columns 21 to 59, so the right edge
  // falls on 60. Seven items fill rows 10 to 16, which puts the bottom edge on 17.
  EXPECT_EQ(v.At(60, 9).ch, 0xBF);
  EXPECT_EQ(v.At(20, 17).ch, 0xC0);
  EXPECT_EQ(v.At(60, 17).ch, 0xD9);
  EXPECT_EQ(v.At(20, 9).attr, cs.MenuColors.frame);
  EXPECT_EQ(TextAt(v, 21, 10, 39), " Work with Keyboard Drills on the Disk ");
  EXPECT_EQ(TextAt(v, 22, 16, 4), "Quit");
  EXPECT_EQ(v.At(21, 10).attr, cs.MenuColors.selected);
  EXPECT_EQ(v.At(59, 10).attr, cs.MenuColors.selected);
  EXPECT_EQ(v.At(22, 11).attr, cs.MenuColors.body);
  EXPECT_EQ(v.cursorShape, CursorShape::Hidden);

  // The header box: frame in columns 29-51, rows 1-5.
  EXPECT_EQ(v.At(29, 1).ch, 0xC9);
  EXPECT_EQ(v.At(51, 1).ch, 0xBB);
  EXPECT_EQ(v.At(29, 5).ch, 0xC8);
  EXPECT_EQ(v.At(51, 5).ch, 0xBC);
  EXPECT_EQ(v.At(29, 3).ch, 0xBA);
  EXPECT_EQ(v.At(30, 5).ch, 0xCD);
  EXPECT_EQ(TextAt(v, 30, 2, 18), "  Student's Menu  ");
  EXPECT_EQ(TextAt(v, 30, 4, 18), "  Do you want to  ");
  for (int col = 30; col <= 50; ++col)
    for (int row = 2; row <= 4; ++row)
      EXPECT_EQ(v.At(col, row).attr, cs.MessageColors.text)
          << col << "," << row;
  EXPECT_EQ(TextAt(v, 32, 1, 15), " Keyquill Demo ");
  EXPECT_EQ(v.At(32, 1).attr, cs.TitleAttr);
  EXPECT_EQ(v.At(46, 1).attr, cs.TitleAttr);
  EXPECT_EQ(v.At(31, 1).ch, 0xCD);
  // The header's lines are read; the list is decoration.
  EXPECT_TRUE(Heard("  Student's Menu  "));
  EXPECT_FALSE(Heard("Quit"));
}

struct DispatchCase {
  std::vector<std::string> keys;
  int item;
};

// The cases trace as follows, each from item 1. Ctrl+X and Ctrl+Z move down and Ctrl+E up, giving
// 2, 3, 2. End goes to 7 and Ctrl+W up to 6. Ctrl+Q c jumps to the last item and Ctrl+Q r to the
// first, so the last case goes 7, 6, 5.
TEST_F(MainMenuTest, ChosenItemRunsAndIsHighlightedAgainAfterwards) {
  const std::vector<DispatchCase> cases = {
      {{"Enter"}, 1},
      {{"Down", "Down", "Enter"}, 3},
      {{"Ctrl+X", "Ctrl+Z", "Ctrl+E", "Enter"}, 2},
      {{"End", "Ctrl+W", "Enter"}, 6},
      {{"Ctrl+Q", "c", "Ctrl+Q", "r", "Enter"}, 1},
      {{"Ctrl+Q", "c", "Up", "Up", "Enter"}, 5},
  };
  for (const DispatchCase& c : cases) {
    test::TestMachine fresh;
    ResetMainMenu();
    calls.clear();
    MenuRecord table = RecordingTable();
    for (const std::string& k : c.keys) fresh.host.Press(k);
    try {
      RunMenu(table, MainMenuState());
    } catch (const ScriptExhausted&) {
    }
    ASSERT_EQ(calls.size(), 1u) << c.keys.front();
    EXPECT_EQ(calls[0].item, c.item);
    // The menu puts 255 in LastKey before it runs an item, so the item does not see the Enter that
    // chose it.
    EXPECT_EQ(calls[0].lastKeyAtStart, 255);
    EXPECT_FALSE(calls[0].menuOnScreen);
    EXPECT_EQ(table.currentItem, c.item);
    EXPECT_EQ(HighlightedRow(fresh.host.Screen()), c.item);
    EXPECT_EQ(TextAt(fresh.host.Screen(), 30, 2, 18), "  Student's Menu  ");
  }
}

TEST_F(MainMenuTest, ItemThatKeepsTheScreenRunsUnderTheMenu) {
  MenuRecord table = RecordingTable();
  Press({"Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(RunUntilExhausted(table));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].item, 4);
  EXPECT_TRUE(calls[0].menuOnScreen);
  EXPECT_EQ(HighlightedRow(m.host.Screen()), 4);
}

// Ctrl+S turns the sound cues off and Ctrl+V the speech line, both without running an item or
// moving the bar from item 2. Tab changes nothing on the screen, but its code 9 stays in
// selectKey.
TEST_F(MainMenuTest, SwitchesAndTabLeaveTheMenuAsItWas) {
  MenuRecord table = RecordingTable();
  Press({"Down", "Ctrl+S", "Ctrl+V", "Tab"});
  ASSERT_TRUE(RunUntilExhausted(table));
  EXPECT_FALSE(SoundCuesOn);
  EXPECT_TRUE(SpeechLineOff);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(m.host.tones.empty());
  EXPECT_EQ(HighlightedRow(m.host.Screen()), 2);
  EXPECT_EQ(MainMenuState().selectKey, 9);
}

TEST_F(MainMenuTest, TheHighlightedItemIsReportedOnArrivalAndAfterEachMove) {
  MenuRecord table = RecordingTable();
  // Up at the top and Tab move nothing; the item run clears the screen and
  // the menu is drawn again on its return.
  Press({"Up", "Down", "Tab", "Down", "Enter"});
  ASSERT_TRUE(RunUntilExhausted(table));
  EXPECT_EQ(
      m.host.HighlightTexts(),
      (std::vector<std::string>{"Work with Keyboard Drills on the Disk",
                                "Make Up Your Own Keyboard Drill",
                                "Play Davoz Azadaz", "Play Davoz Azadaz"}));
  std::vector<bool> afterDraw;
  for (const HeadlessHost::Highlight& h : m.host.highlights)
    afterDraw.push_back(h.afterDraw);
  // The first and last reports come with a drawing of the menu, on arrival and after the item
  // returned; the two between are moves of the bar.
  EXPECT_EQ(afterDraw, (std::vector<bool>{true, false, false, true}));
}

struct HelpCase {
  std::vector<std::string> keys;
  // Column where the heading starts when centred in the 78 columns inside the frame. The first
  // heading has 47 characters, (78 - 47) / 2 rounds down to 15, and 2 + 15 gives 17.
  int firstCol;
  std::string row2;
  std::string row4;
};

TEST_F(MainMenuTest, HelpPageOfTheHighlightedItem) {
  const std::vector<HelpCase> cases = {
      {{"F1"},
       17,
       "Help for: Work with Keyboard Drills on the Disk",
       "Select this option to work on keyboard drills stored on the disk. "
       "After you"},
      {{"End", "F1"}, 34, "Help for: Quit", "Lets you exit to DOS."},
  };
  for (const HelpCase& c : cases) {
    test::TestMachine fresh;
    ResetMainMenu();
    for (const std::string& k : c.keys) fresh.host.Press(k);
    try {
      RunMenu(MainMenu(), MainMenuState());
    } catch (const ScriptExhausted&) {
    }
    const VideoState& v = fresh.host.Screen();
    const ColorSchemeRecord& cs = ColorScheme;
    EXPECT_EQ(TextAt(v, c.firstCol, 2, static_cast<int>(c.row2.size())),
              c.row2);
    EXPECT_EQ(v.At(c.firstCol - 1, 2).ch, ' ');
    EXPECT_EQ(TextAt(v, 3, 4, static_cast<int>(c.row4.size())), c.row4);
    EXPECT_EQ(TextAt(v, 30, 8, 21), "Press any key to exit");
    if (c.firstCol == 34) {  // Quit has two empty help lines
      EXPECT_EQ(TextAt(v, 2, 5, 78), std::string(78, ' '));
      EXPECT_EQ(TextAt(v, 2, 6, 78), std::string(78, ' '));
    }
    // Double frame round columns 2-79, rows 2-8, the title over its top.
    EXPECT_EQ(v.At(1, 1).ch, 0xC9);
    EXPECT_EQ(v.At(80, 9).ch, 0xBC);
    EXPECT_EQ(v.At(1, 5).ch, 0xBA);
    EXPECT_EQ(TextAt(v, 32, 1, 15), " Keyquill Demo ");
    EXPECT_EQ(v.At(32, 1).attr, cs.TitleAttr);
    for (int row = 2; row <= 8; ++row) {
      EXPECT_EQ(v.At(2, row).attr, cs.MessageColors.text);
      EXPECT_EQ(v.At(79, row).attr, cs.MessageColors.text);
    }
    // The rest of the page is blank in the frame colour.
    EXPECT_EQ(TextAt(v, 1, 12, 80), std::string(80, ' '));
    EXPECT_EQ(v.At(40, 12).attr, cs.MessageColors.frame);
    EXPECT_TRUE(fresh.host.SpeechText().empty());
  }
}

// The snapshot taken before F1 is compared with the final screen cell by cell, characters and
// colours, so the page must put back all that it covered, the highlight bar included.
TEST_F(MainMenuTest, LeavingTheHelpPageRestoresTheMenu) {
  Press({"Down"});
  m.host.Snapshot("menu", 50);
  Press({"F1", "Ctrl+V"});
  m.host.Snapshot("help after Ctrl-V", 50);
  Press({"Esc"});
  ASSERT_TRUE(RunUntilExhausted(MainMenu()));
  // Ctrl-V switches and the page stays.
  EXPECT_TRUE(SpeechLineOff);
  EXPECT_EQ(TextAt(m.host.SnapshotAt("help after Ctrl-V"), 20, 2, 41),
            "Help for: Make Up Your Own Keyboard Drill");
  // Escape closes the page without asking anything.
  EXPECT_EQ(m.host.Screen().cells, m.host.SnapshotAt("menu").cells);
  EXPECT_EQ(kit::WindowCount(), 0);
  EXPECT_EQ(HighlightedRow(m.host.Screen()), 2);
}

// Two moves down come first, so that the return to item 1 is a real change. Esc brings up the
// question, x is refused and the answer declines. RunMenu then returns instead of looping, and
// starting it again is left to the caller.
TEST_F(MainMenuTest, DecliningToLeaveStartsAgainOnTheFirstItem) {
  for (const char* answer : {"n", "N", "Esc"}) {
    test::TestMachine fresh;
    ResetMainMenu();
    fresh.host.Press("Down").Press("Down").Press("Esc").Press("x").Press(
        answer);
    RunMenu(MainMenu(), MainMenuState());  // returns after the answer
    EXPECT_EQ(MainMenu().currentItem, 1) << answer;
    bool asked = false;
    for (const HeardWrite& h : fresh.host.heard)
      asked |= h.text.find("Exit Student program?") != std::string::npos;
    EXPECT_TRUE(asked) << answer;
    // The refused x clicked.
    ASSERT_EQ(fresh.host.tones.size(), 1u) << answer;
    EXPECT_EQ(fresh.host.tones[0].hz, 50u);
    // The next run shows the first item highlighted.
    try {
      RunMenu(MainMenu(), MainMenuState());
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(HighlightedRow(fresh.host.Screen()), 1) << answer;
  }
}

// The last Enter closes the ordering screen. ScriptDone shows that it was read, so the program did
// not end before that screen.
TEST_F(MainMenuTest, YesOrShiftF6EndsTheProgramAfterTheOrderingScreen) {
  for (const char* answer : {"y", "Shift+F6"}) {
    test::TestMachine fresh;
    ResetMainMenu();
    fresh.host.Press("Esc").Press(answer).Press("Enter");
    EXPECT_EQ(RunUntilProgramEnd(), 0) << answer;
    EXPECT_TRUE(fresh.host.ScriptDone()) << answer;
    EXPECT_NE(fresh.host.Screen().At(20, 9).ch, 0xDA) << answer;
  }
}

TEST_F(MainMenuTest, AltXAndQuitEndWithoutAQuestion) {
  for (const std::vector<std::string>& keys :
       {std::vector<std::string>{"Alt+X"}, {"End", "Enter"}}) {
    test::TestMachine fresh;
    ResetMainMenu();
    for (const std::string& k : keys) fresh.host.Press(k);
    fresh.host.Press("Enter");  // the ordering screen's key
    EXPECT_EQ(RunUntilProgramEnd(), 0) << keys.front();
    for (const HeardWrite& h : fresh.host.heard)
      EXPECT_EQ(h.text.find("Exit Student program?"), std::string::npos);
  }
}

// The menu looks at LastKey when an item returns and ends the program for 45 or 173. RecordingExit
// merely counts and returns, so the ProgramEnd cannot come from the table's exit procedure. The
// second Enter is left for the ordering screen.
TEST_F(MainMenuTest, ActivityLeavingWithAltXEndsTheProgram) {
  for (uint8_t key : {uint8_t{45}, uint8_t{173}}) {
    test::TestMachine fresh;
    ResetMainMenu();
    calls.clear();
    lastKeyToLeave = key;
    MenuRecord table = RecordingTable();
    fresh.host.Press("Down").Press("Enter").Press("Enter");
    int code = -2;
    try {
      RunMenu(table, MainMenuState());
    } catch (const ProgramEnd& end) {
      code = end.exitCode;
    }
    EXPECT_EQ(code, 0) << int(key);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(fresh.host.ScriptDone());
  }
}

TEST_F(MainMenuTest, EscapeCallsTheTablesExitProcedureOnACleanScreen) {
  MenuRecord table = RecordingTable();
  table.currentItem = 5;
  Press({"Esc"});
  RunMenu(table, MainMenuState());
  EXPECT_EQ(exitCalls, 1);
  EXPECT_EQ(table.currentItem, 1);
  EXPECT_EQ(LastKey, 27);
  // The recording exit procedure draws nothing, so these blank cells, corners of the list and of
  // the header, show that the menu cleared the screen itself.
  EXPECT_EQ(kit::Video().At(20, 9).ch, ' ');
  EXPECT_EQ(kit::Video().At(29, 1).ch, ' ');
}

}  // namespace
}  // namespace kq
