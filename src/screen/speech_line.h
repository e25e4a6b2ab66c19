// The speech line: words written one at a time, in invisible colours, into
// a one-row window over row 1, for a screen reader to speak.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/char_set.h"

namespace kq {

// Each word stays on the terminal this long before the next write (and the
// opened line before the first word), so that screen readers that compare
// screens catch every word on its own; a waiting key cuts it short. 0 turns
// the pause off (as when the words are spoken elsewhere).
extern int SpeechWordPauseMs;
constexpr int kDefaultSpeechWordPauseMs = 10;

// Each announcement written as whole rows of words, each row in one write
// ending at the cursor and followed by the pause, in row 1's widest stretch
// of blanks and box lines, instead of a word at a time from column 1: for
// a screen reader that speaks the text the terminal reports as inserted
// (Orca), to which every write is a message of its own and a lone letter
// or number may look like the echo of a key. Off unless the command line
// chooses it.
extern bool SpeechLineWholeRows;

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
