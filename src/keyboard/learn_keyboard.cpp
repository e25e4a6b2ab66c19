#include "keyboard/learn_keyboard.h"

#include <string>

#include "keyboard/key_naming.h"
#include "keyboard/key_table.h"
#include "kit/crt.h"
#include "kit/key_codes.h"
#include "screen/keyboard_utils.h"
#include "screen/windows_boxes.h"
#include "screen/speech_line.h"
#include "state/presentation.h"

namespace kq {
namespace {

constexpr uint16_t kEscapeKeyWord = 0x011B;

bool& StartedBefore() {
  static bool started = false;
  return started;
}

// The panel's interior: 78 columns, 11 rows.
constexpr int kPanelWidth = 78;
constexpr int kPanelRows = 11;

// Whether writing `line` on a new bottom row would leave the panel as it
// is: every row already holds that line, and the cursor is on the last.
bool PanelAlreadyShows(const std::string& line) {
  if (kit::WhereY() != kPanelRows) return false;
  std::string padded = line;
  padded.resize(kPanelWidth, ' ');
  for (int row = 1; row <= kPanelRows; ++row)
    if (WindowTextAt(1, row, kPanelWidth) != padded) return false;
  return true;
}

// A name on a line of its own, through the output the screen reader
// follows; the panel scrolls once its bottom row is reached. The same name
// pressed over and over fills the panel until scrolling changes nothing,
// which a screen reader that compares screens would not speak: the new,
// empty bottom row is shown for the speech pause first.
void WriteName(const std::string& name) {
  // For a reader that speaks what the terminal reports inserted at the
  // cursor (Orca), the name ends at the cursor; a name of one character,
  // which it would take for the key's echo, has a blank after it that the
  // terminal reports as text.
  if (CurrentPresentation().speechLineWholeRows) {
    std::string line = "\r\n  " + name;
    if (name.size() == 1) line += kUnsaidBlank;
    kit::Write(line);
    return;
  }
  const std::string line = "  " + name;
  const int pauseMs = CurrentPresentation().speechWordPauseMs;
  if (PanelAlreadyShows(line) && pauseMs > 0) {
    kit::Write("\n");
    kit::WaitForKeyUntil(kit::NowMs() + pauseMs);
    kit::Write(line + "\r");
    return;
  }
  kit::Write("\n" + line + "\r");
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

  MessageBox(
      "Press any combination of keys on the keyboard and the program will",
      "name the keys pressed. Escape twice to exit.", KeepOpen);
  OpenFramedWindow(1, 8, 80, 20, "");

  std::string name;
  uint16_t keyWord = 0;
  bool wasEscape;
  do {
    wasEscape = keyWord == kEscapeKeyWord;
    NameKey(name, keyWord);
    WriteName(name);
  } while (
      !(keyWord == kEscapeKeyWord && wasEscape && !ShiftState.AnyModifier));

  CloseTopWindow();
  CloseTopWindow();
  kit::ClrScr();
  LastKey = kEscape;
}

}  // namespace kq
