// The "Do Open Typing" activity: thirty seconds of free typing into the
// TextBuffer, with word wrap, Backspace across line ends, a running status
// line on row 24 and the final speed.
#pragma once

#include <cstdint>
#include <string>

namespace kq {

void OpenTypingActivity();

// The 76 characters of the status line for `used` characters stored, the
// typing time and the backups; `speed` gets the words per minute shown.
std::string StatusLineText(uint16_t used, int32_t typingMs, uint16_t backups,
                           uint16_t& speed);
// The 76 characters written under the text when the typing ends: the speed
// and backups of `statusLine`, then "Press Enter to continue.".
std::string FinalLineText(const std::string& statusLine);

// The last stored line with its line break (the line that scrolled out of
// the work area), as Backspace at the top-left corner brings it back; the
// empty text when there is none.
std::string PreviousLine();
// Spaces at the end of the TextBuffer removed, one at a time; returns how
// many there were.
uint16_t TrimTrailingSpaces();

}  // namespace kq
