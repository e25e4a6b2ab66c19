// What the key codes inside terminal escape sequences name: the kitty
// protocol's functional key numbers, the VT220/xterm/rxvt "CSI n ~"
// numbers, and the final letters of CSI and SS3 key sequences.
#pragma once

#include <cstdint>

#include "host_interface/key_event.h"

namespace kq {

// Codes that stand for a key with no PC key behind it give Key::Unknown;
// codes that stand for no key press at all (a lone modifier a PC lacks, the
// brackets of a paste, the terminal's answers) give Key::None.
struct TerminalKey {
  Key key = Key::None;  // None: no key press to report
  uint8_t mods = 0;     // modifiers the code itself stands for (rxvt forms)
  int8_t numLock = -1;  // Num Lock state the code implies: 1, 0, or -1
};

// The kitty keyboard protocol's functional keys (57344 and up).
TerminalKey KittyFunctionalKey(uint32_t code);

// CSI number ~ (also rxvt's $ ^ @ endings, which add their own modifiers).
TerminalKey TildeKey(uint32_t number);

// CSI [1;mods] letter: cursor keys, Home, End, F1-F4, keypad 5, back tab.
// Other letters are None: they end the terminal's reports and answers
// (focus, cursor position), not keys.
TerminalKey CsiLetterKey(uint8_t final);

// SS3 letter: application cursor keys, F1-F4, the application keypad.
TerminalKey Ss3Key(uint8_t final);

// The Linux console's F1-F5: CSI [ A .. CSI [ E.
TerminalKey LinuxConsoleFKey(uint8_t final);

}  // namespace kq
