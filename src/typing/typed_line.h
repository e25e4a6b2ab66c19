// The typed-line engine: the student types a model line against the model
// shown on window row 1, with spoken guidance; only correct keys advance.
// Window row 1 is the model row, row 2 the typing row, and everything that
// is expected or spoken is read back from the model row at the cursor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kq {

// What one line produced; a progress check sums line tallies field-wise.
struct TypingTally {
  uint16_t correctChars = 0;  // keystrokes that matched (spaces included)
  uint16_t errorKeys = 0;     // printable keystrokes that did not match
  int32_t elapsedMs = 0;      // stopwatch 1 at the end of the line
};

// End keys of TypeLine.
constexpr uint8_t kLineCompleted = 13;
constexpr uint8_t kLineEscaped = 27;
constexpr uint8_t kLineSkipped = 14;
constexpr uint8_t kLineTimeUp = 50;
constexpr uint8_t kLineRefused = 255;

enum class TypingModeKind : uint8_t {
  Drill,  // untimed waits with the idle prompt, key statistics, sweep
  Timed,  // one-second waits that count down TimedTicksLeft
};

// Engine settings, set by the callers before a line.
extern TypingModeKind TypingMode;
extern bool LineSkipAllowed;    // Ctrl-N ends the line (drill practice)
extern uint8_t ReadingWidth;    // last model-row column that is read out
extern uint8_t TimedTicksLeft;  // Timed: ticks left, counted down here
extern uint8_t TickSeconds;     // Timed: length of one tick

// Back to the start-up values (Drill, no skipping, nothing timed).
void ResetTypingEngine();

// Shows `modelLine` (two code letters, then the text) in the current window,
// announces it and takes keys until the line is typed, Escape, Ctrl-N
// (when LineSkipAllowed) or time up. Returns the end key; `tally` gets the
// counts (on end key 255 only correctChars and errorKeys are written).
// `announced`, when given, runs once the line is shown and first announced,
// before the first key is awaited.
uint8_t TypeLine(std::string_view modelLine, TypingTally& tally,
                 const std::function<void()>& announced = {});

// One byte of key input, as the character-level key read gives it (an
// extended key is 0, then its scan code). Ctrl-S and Ctrl-V flip the cues
// and the speech line on the way; every other non-zero byte ticks; with Caps
// Lock on, "Caps on" is said after each read.
uint8_t ReadTypingKey();
// Forgets a scan code half-read by ReadTypingKey (part of ResetTypingEngine).
void ResetTypingKeyReader();

// Width of the current window.
uint8_t WindowWidth();

// The model readers: the window row above the cursor, from its column.
uint8_t ModelChar();
std::string RestOfLine();
std::string CurrentWord();

}  // namespace kq
