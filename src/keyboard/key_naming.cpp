#include "keyboard/key_naming.h"

#include "keyboard/key_table.h"
#include "kit/crt.h"
#include "kit/text.h"
#include "screen/keyboard_utils.h"
#include "screen/sound_cues.h"

namespace kq {
namespace {

struct LockText {
  bool ShiftStateRecord::*state;
  const char* on;
  const char* off;
};

// In the order they are named when more than one changed at once.
constexpr LockText kLockTexts[] = {
    {&ShiftStateRecord::CapsLockOn, "Caps On", "Caps Off"},
    {&ShiftStateRecord::NumLockOn, "NumLock On", "NumLock Off"},
    {&ShiftStateRecord::ScrollLockOn, "ScrollLock On", "ScrollLock Off"},
};

struct ModifierWord {
  bool ShiftStateRecord::*left;
  bool ShiftStateRecord::*right;
  const char* word;
};

constexpr ModifierWord kModifierWords[] = {
    {&ShiftStateRecord::LeftShift, &ShiftStateRecord::RightShift, "Shift "},
    {&ShiftStateRecord::LeftCtrl, &ShiftStateRecord::RightCtrl, "Control "},
    {&ShiftStateRecord::LeftAlt, &ShiftStateRecord::RightAlt, "Alt "},
};

// The name of a row found in column `column`: its KeyNames entry, or the
// one character the row stands for.
std::string RowName(int row, int column) {
  const KeyTableRow& r = KeyTable[static_cast<size_t>(row - 1)];
  if (r.nameNumber != 0) return KeyNames[r.nameNumber];
  int code = row;
  if (row >= 'A' && row <= 'Z' && column != kShiftColumn) code = row + 32;
  if (row >= 97 && row <= 100) code = row + 26;  // { | } ~
  return std::string(1, static_cast<char>(code));
}

}  // namespace

void LockChange(std::string& name) {
  name.clear();
  ReadShiftState();
  const ShiftStateRecord noted = ShiftState;
  for (;;) {
    // The keyboard first, then the flags: with a key word waiting they are
    // the flags as they stood when that key was pressed, and a lock change
    // made before it is found before it.
    const bool waiting = KeyWaiting();
    ReadShiftState();
    for (const LockText& lock : kLockTexts) {
      if (ShiftState.*lock.state != noted.*lock.state) {
        name = ShiftState.*lock.state ? lock.on : lock.off;
        return;
      }
    }
    if (waiting) return;
    kit::WaitForInput();
  }
}

void NameKey(std::string& name, uint16_t& keyWord) {
  keyWord = 0;
  LockChange(name);
  if (!name.empty()) return;
  keyWord = ReadBiosKey();
  if (keyWord == 0) keyWord = kBreakKeyWord;

  int foundRow = 0, foundColumn = 0;
  for (int row = 1; row <= kKeyTableRows && foundRow == 0; ++row) {
    const KeyTableRow& r = KeyTable[static_cast<size_t>(row - 1)];
    for (int column = kPlainColumn; column <= kAltColumn; ++column) {
      if (r.words[static_cast<size_t>(column)] == keyWord) {
        foundRow = row;
        foundColumn = column;
        break;
      }
    }
  }

  if (foundRow == 0) {
    Click();
    name = KeyNames[kUnknownKeyName];
  } else {
    // The modifiers held, as the last look at the flags saw them, whatever
    // column the word was found in: Shift-1 is "Shift !".
    for (const ModifierWord& m : kModifierWords) {
      if (ShiftState.*m.left || ShiftState.*m.right) name += m.word;
    }
    name += RowName(foundRow, foundColumn);
    name += ' ';
  }
  name = kit::Trim(name);
  if (name == "Insert" || name == "Pad Insert")
    name += ShiftState.InsertOn ? " On" : " Off";
}

}  // namespace kq
