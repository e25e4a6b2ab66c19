// The speech line: words written one at a time, in invisible colours, into
// a one-row window over row 1, for a screen reader to speak. Each word
// stays for the presentation's pause (state/presentation.h), or the words
// go as whole rows where it asks for that.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/char_set.h"

namespace kq {

// Written after a text of one character for a reader that takes a single
// inserted character for the echo of a typed key (Orca): a no-break space,
// shown as a blank but reported by the terminal as a character, so that
// the text is never one character alone, whatever stood under it.
inline constexpr char kUnsaidBlank = '\xFF';

void Say(std::string_view text, bool spelled, bool names,
         const CharSet& exceptions);
void SpeakWord(std::string_view word);
void OpenSpeechLine();
// Told by the window operations after each window they close, so that the
// end of the speech window is noted however it is closed.
void NoteWindowClosed();

// Entry number (1-33) of a character in the punctuation names, 0 if none.
int PunctuationIndex(uint8_t ch);
// Its spoken name, empty if none.
std::string_view PunctuationName(uint8_t ch);

extern const CharSet Alphanumerics;
extern const CharSet PunctuationMarks;
extern const CharSet Capitals;

}  // namespace kq
