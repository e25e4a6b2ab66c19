// The "Student's Menu": its table, the runner that shows it and dispatches
// the chosen item, and the exit question.
#include "shell/main_menu.h"

#include "brochure/brochure.h"
#include "davozazadaz/davoz_azadaz.h"
#include "drills/keyboard_drills.h"
#include "keyboard/learn_keyboard.h"
#include "kit/crt.h"
#include "kit/key_codes.h"
#include "kit/text.h"
#include "opentyping/open_typing.h"
#include "screen/keyboard_utils.h"
#include "screen/windows_boxes.h"
#include "shell/color_scheme_choice.h"
#include "shell/program.h"

namespace kq {
namespace {

// Fields are filled by position: column 20, row 9, menu number 1, current item 1. In each item the
// first flag is `disabled` and the one before the procedure is `clearsScreen`. An item's place in
// the array, counted from 1, is the number `currentItem` holds.
MenuRecord StartupTable() {
  return MenuRecord{
      20,
      9,
      1,
      1,
      "Student's Menu",
      "Do you want to",
      {{
          {false,
           "Work with Keyboard Drills on the Disk",
           "",
           {"Select this option to work on keyboard drills stored on the disk. "
            "After you",
            "finish the drill, the program tells your speed and accuracy.", ""},
           true,
           KeyboardDrillsActivity},
          {false,
           "Make Up Your Own Keyboard Drill",
           "",
           {"Select this option to make up a temporary keyboard drill and work "
            "on it.",
            "These drills are not stored on the disk. Remember to begin each "
            "line with",
            "the two code letters; W or L and A or S."},
           true,
           ShowMakeUpDrillNotice},
          {false,
           "Play Davoz Azadaz",
           "",
           {"Select this option to see a list of Davoz Azadaz files. Use arrow "
            "keys to",
            "move through list and Enter to select. A list of words appears on "
            "the left.",
            "Type the words as fast as you can to push them off to the right."},
           true,
           PlayDavozAzadaz},
          {false,
           "Do Open Typing",
           "",
           {"Press Enter and timing begins. Any content may be entered. The "
            "session",
            "ends either when Escape is pressed or when the session time "
            "(usually 2",
            "minutes) runs out. At the end of the session, the program shows "
            "your score."},
           true,
           OpenTypingActivity},
          {false,
           "Learn the Keyboard",
           "",
           {"Press any combination of keys on the keyboard and the program "
            "will name the",
            "keys pressed. This can help you learn special keys such as "
            "function keys,",
            "arrow keys, keypad keys, Alt, Shift, Ctrl, and so on."},
           true,
           LearnTheKeyboard},
          {false,
           "View Brochure/Ordering Info",
           "",
           {"Select this option to learn how to order Keyquill.", "", ""},
           true,
           ViewBrochure},
          {false,
           "Quit",
           "",
           {"Lets you exit to DOS.", "", ""},
           true,
           ExitProcedure},
      }},
      ExitProcedure};
}

// Built on the first call and kept for the process, so changes written back to it last until
// ResetMainMenu.
MenuRecord& Table() {
  static MenuRecord table = StartupTable();
  return table;
}

MenuState& State() {
  static MenuState state;
  return state;
}

// The fields the runner may change; title, subtitle, menuNumber and the
// exit procedure are never written.
void WriteBack(MenuRecord& table, const MenuRecord& copy) {
  table.column = copy.column;
  table.row = copy.row;
  table.currentItem = copy.currentItem;
  table.items = copy.items;
}

// The pointer is null until the first BuildAndChoose. It stays set after Remove, and the next
// BuildAndChoose replaces it.
void RemoveMenu(MenuState& state) {
  if (state.menu) state.menu->Remove();
}

// Both codes count because BuildAndChoose turns the list's own Alt-X code into the scan code
// before setting LastKey.
bool IsAltX(uint8_t key) { return key == kScanAltX || key == kit::kMenuAltX; }

kit::PickListColors MenuColorsOfScheme() {
  const MenuColorSet& c = ColorScheme.MenuColors;
  return {c.frame,        c.header, c.body,     c.selected,
          c.selectLetter, c.help,   c.disabled, c.shadow};
}

}  // namespace

MenuRecord& MainMenu() { return Table(); }
MenuState& MainMenuState() { return State(); }

// Assigns into the existing objects, so references already handed out by MainMenu and
// MainMenuState stay valid.
void ResetMainMenu() {
  Table() = StartupTable();
  State() = MenuState{};
}

void HeaderBox(const MenuRecord& copy) {
  const uint8_t text = ColorScheme.MessageColors.text;
  int w = static_cast<int>(copy.title.size());
  // The box is sized to the longer line. Both start-up texts have 14 characters, so the equal case
  // applies and w becomes 16, giving left 30 and right 50.
  if (static_cast<int>(copy.subtitle.size()) >= w)
    w = static_cast<int>(copy.subtitle.size()) + 2;
  const int left = (76 - w) / 2;
  const int right = left + w + 4;
  // The frame goes first: title and subtitle are then written over its top and bottom rows, 2 and
  // 4.
  DrawBoxFrame(left, 2, right, 4, DoubleBoxFrame);
  WriteWithCursorAbs(CenterInField(copy.title, w + 2), 2, left, text);
  WriteWithCursorAbs(CenterInField(copy.subtitle, w + 2), 4, left, text);
  ColorBox(left + 1, 3, right - 1, 3, text);
  kit::FastWrite(ProductTitle, (80 - static_cast<int>(ProductTitle.size())) / 2,
                 1, ColorScheme.TitleAttr);
}

void BuildAndChoose(MenuState& state) {
  MenuRecord& copy = state.workingCopy;
  state.itemCount = 0;
  state.menu = std::make_unique<kit::PickList>(copy.column, copy.row, MenuFrame,
                                               MenuColorsOfScheme());
  kit::PickList& menu = *state.menu;
  menu.SetSelectKeys(
      Chars({kTab, kCtrlS, kCtrlV, kit::kMenuAltX, kit::kMenuF1}));
  // The key given to the list is the table position, even when blank names are skipped, so
  // `currentItem` can index `items` directly. `itemCount` counts just the entries added.
  for (int i = 1; i <= static_cast<int>(copy.items.size()); ++i) {
    const MenuItemRecord& item = copy.items[i - 1];
    const std::string text = item.name + item.nameSuffix;
    if (kit::Trim(text).empty()) continue;
    menu.AddItem(text, i);
    if (item.disabled) menu.SetDisabled(i, true);
    ++state.itemCount;
  }
  for (;;) {
    // Repeated on each pass, so the list reopens on the item last highlighted after help, Tab or a
    // switch key.
    menu.Highlight(copy.currentItem);
    const kit::PickChoice choice = menu.Choose();
    copy.currentItem = choice.itemKey;
    state.selectKey = static_cast<uint8_t>(choice.endKey);
    if (ApplySwitchKey(choice.endKey)) continue;
    switch (choice.endKey) {
      case kit::kMenuF1:
        ShowItemHelp(copy);
        break;
      case kEscape:
        LastKey = kEscape;
        return;
      case kit::kMenuAltX:
        LastKey = kScanAltX;
        return;
      case kEnter:
        LastKey = kEnter;
        return;
      default:
        break;  // Tab
    }
  }
}

// Works on a copy of the table and returns only when the exit procedure returns, that is, when
// leaving was declined; the caller then runs it again.
void RunMenu(MenuRecord& table, MenuState& state) {
  MenuRecord& copy = state.workingCopy;
  copy = table;
  HeaderBox(copy);
  BuildAndChoose(state);
  for (;;) {
    if (LastKey == 27 || IsAltX(LastKey)) {
      // Written back below, so after a declined exit the menu starts again at the first item.
      copy.currentItem = 1;
      RemoveMenu(state);
      kit::ClrScr();
      copy.exitProcedure();
      WriteBack(table, copy);
      return;
    }
    const int count = static_cast<int>(copy.items.size());
    // A position outside the table falls back to the first item: with seven items, 0 or 8 becomes
    // 1.
    if (copy.currentItem < 1 || copy.currentItem > count) copy.currentItem = 1;
    const MenuItemRecord item = copy.items[copy.currentItem - 1];
    if (item.clearsScreen) {
      // Replaces the Enter that chose the item with a neutral value. Quit therefore reaches
      // ExitProcedure without 27 in LastKey and ends with no question.
      LastKey = 255;
      // Saved before the procedure runs, because the working copy is reloaded from the table
      // afterwards; without this the highlight would be lost.
      WriteBack(table, copy);
      RemoveMenu(state);
      kit::ClrScr();
      item.procedure();
      // Only Alt-X ends the program here. An Escape left by an activity just leads back to the
      // menu, where BuildAndChoose sets LastKey anew.
      if (IsAltX(LastKey)) ExitProcedure();
      copy = table;
      HeaderBox(copy);
      BuildAndChoose(state);
    } else {
      item.procedure();
      if (IsAltX(LastKey)) {
        WriteBack(table, copy);
        ExitProcedure();
      }
      // The header box and working copy are kept in this branch; only the list is rebuilt.
      RemoveMenu(state);
      BuildAndChoose(state);
    }
  }
}

// Asks for confirmation only after Escape, and returns only if the answer left in LastKey is not
// Y. Otherwise ShutdownProgram does not return, and its false argument leaves the ordering screen
// on display.
void ExitProcedure() {
  if (LastKey == 27) {
    MessageBox("Exit Student program?", "Yes/No", Chars("YN"));
    if (LastKey != 'Y') return;
  }
  ShowOrderingScreen();
  ShutdownProgram(false);
}

}  // namespace kq
