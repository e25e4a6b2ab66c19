// The text-mode services of the virtual PC: the current text area and text
// attribute, the two output paths, cursor, screen reads, keyboard reads,
// the clock, delays, the speaker and the pseudo-random source.
//
// Ordinary output (Write) goes at the cursor and moves it, like teletype
// output through the video BIOS; while SpeechLineOff is false each write is
// handed to the host as something a screen reader hears. Direct writes
// (FastWrite...) go straight into video memory and never move the cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host_interface/heard_observer.h"
#include "host_interface/host.h"
#include "host_interface/video.h"
#include "kit/bios_keyboard.h"

namespace kq {

// The run-wide switch between the spoken (BIOS) output path and direct video
// output; true means direct output and a silent speech line.
extern bool SpeechLineOff;

// Ends the program with an exit code (throws ProgramEnd, which the program
// entry catches).
[[noreturn]] void EndProgram(int exitCode);

namespace kit {

// Attach the host and the observer of what is heard, and put the virtual
// PC in its power-on state: blank screen in attribute 07, whole-screen text
// area, underline cursor at (1,1), empty keyboard, random source at its
// fixed start.
void Attach(Host& host, HeardObserver& observer);
Host& CurrentHost();
HeardObserver& CurrentObserver();

VideoState& Video();

// ---- Text area and attribute -------------------------------------------
struct TextArea {
  int x1 = 1, y1 = 1, x2 = kScreenCols, y2 = kScreenRows;  // absolute
  int Width() const { return x2 - x1 + 1; }
  int Height() const { return y2 - y1 + 1; }
};
void SetTextArea(int x1, int y1, int x2, int y2);  // absolute, clipped
TextArea CurrentTextArea();
uint8_t TextAttr();
void SetTextAttr(uint8_t attr);
void SetTextColor(int colour);       // foreground 0-15, keeps background
void SetTextBackground(int colour);  // background, low three bits only

// ---- Cursor --------------------------------------------------------------
void GotoXY(int col, int row);  // relative to the text area
int WhereX();                   // relative column
int WhereY();                   // relative row
void SetCursorShape(CursorShape shape);
CursorShape GetCursorShape();

// ---- Ordinary output -----------------------------------------------------
// Bell (7) rings, backspace (8) moves left within the area, line feed (10)
// goes down a row (scrolling the area at its bottom), carriage return (13)
// goes to the area's first column; other bytes are written in TextAttr and
// wrap at the area's right edge.
void Write(std::string_view text);
void WriteLn(std::string_view text = {});
void ClrScr();  // the text area, in TextAttr; cursor to its top-left

// A direct write that the student is to hear as ordinary output, where
// ordinary output cannot go (it would scroll): told as heard (in speech
// mode) and shown at once, as ordinary output is.
void HeardAsWritten(std::string_view text, int col, int row);

// Marks the writes that follow as belonging to the speech line; the
// observer is told when this changes (a Say begins or ends).
void SetSpeechLineOpen(bool open);
bool SpeechLineOpen();

// ---- Direct video --------------------------------------------------------
// Absolute positions, columns before rows; text is clipped at column 80.
void FastWrite(std::string_view text, int col, int row, uint8_t attr);
void FastWriteKeepAttr(std::string_view text, int col, int row);
void ChangeAttribute(int count, int col, int row, uint8_t attr);
uint8_t ReadCharAt(int col, int row);  // 0 outside the screen
uint8_t ReadAttrAt(int col, int row);  // 0 outside the screen

// ---- Keyboard --------------------------------------------------------------
BiosKeyboard& Keyboard();
// Key events that arrive while a key word is waiting are held, in order,
// up to this many: 65,536 keystrokes where the terminal reports each
// release too (the kitty protocol), 131,072 where it sends presses only. A
// key beyond that is refused with the bell.
constexpr size_t kMaxHeldKeyEvents = 2 * 65536;
// Collect pending input without blocking; true when a key word is waiting.
bool KeyWordWaiting();
// The enhanced BIOS read: waits for and removes one key word.
uint16_t ReadKeyWord();
// Character-level reads: an extended key gives 0 and then its scan code.
// Grey keys read through here look like the old keyboard's keys.
bool KeyPressed();
uint8_t ReadKey();

// ---- Time ------------------------------------------------------------------
int64_t NowMs();  // monotonic
// Milliseconds since midnight, advancing with NowMs from the wall-clock time
// taken when the host was attached.
int32_t TimeOfDayMs();
// Show the screen and block until `deadlineMs` or until a key word is
// waiting (true). Nothing spins: the host's wait does the blocking.
bool WaitForKeyUntil(int64_t deadlineMs);
// Show the screen and block until something new comes from the keyboard:
// a key word, or a change of the modifiers or locks held (which puts no
// word in the buffer). Returns at once when a key word is waiting.
void WaitForInput();
// Wait `ms` whatever keys arrive (they stay in the buffer).
void Delay(int ms);
// Bring the host's display up to date with video memory.
void Flush();
// The same, just after the whole screen was cleared for the program's end:
// the host shows the blanks in the display's own colours (see Host).
void FlushEndClear();

// ---- Speaker -------------------------------------------------------------
void Sound(unsigned hz);
void NoSound();
// A tone of `hz` for `ms` that the host ends; returns at once.
void SoundFor(unsigned hz, int ms);

// ---- Pseudo-random source ------------------------------------------------
// 0 .. n-1; the same sequence on every run (never seeded from the clock).
int Random(int n);

}  // namespace kit
}  // namespace kq
