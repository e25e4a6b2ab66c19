#include "keyboard/learn_keyboard.h"

#include <string>

#include "keyboard/key_naming.h"
#include "keyboard/key_table.h"
#include "kit/crt.h"
#include "screen/keyboard_utils.h"
#include "screen/windows_boxes.h"

namespace kq {
namespace {

constexpr uint16_t kEscapeKeyWord = 0x011B;

bool& StartedBefore() {
  static bool started = false;
  return started;
}

}  // namespace

void ResetLearnTheKeyboard() {
  StartedBefore() = false;
  ResetKeyNames();
}

void LearnTheKeyboard() {
  // A keyboard without enhanced support has no grey editing keys: its
  // keypad keys are named without "Pad ", from the first start on.
  if (!EnhancedKeyboard && !StartedBefore()) UseNonEnhancedKeyNames();
  StartedBefore() = true;

  MessageBox("Press any combination of keys on the keyboard and the program will",
             "name the keys pressed. Escape twice to exit.", KeepOpen);
  OpenFramedWindow(1, 8, 80, 20, "");

  // Each name on a line of its own, through the output the screen reader
  // follows; the panel scrolls once its bottom row is reached.
  std::string name;
  uint16_t keyWord = 0;
  bool wasEscape;
  do {
    wasEscape = keyWord == kEscapeKeyWord;
    NameKey(name, keyWord);
    kit::Write("\n  " + name + "\r");
  } while (!(keyWord == kEscapeKeyWord && wasEscape && !ShiftState.AnyModifier));

  CloseTopWindow();
  CloseTopWindow();
  kit::ClrScr();
  LastKey = 27;
}

}  // namespace kq
