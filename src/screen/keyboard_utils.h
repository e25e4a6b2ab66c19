// Key waits, direct keyboard questions, the clock, pauses, stopwatches,
// screen reads and small text helpers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/char_set.h"

namespace kq {

// ---- Keys ------------------------------------------------------------------
extern uint8_t LastKey;
extern bool ExtendedFlag;
extern bool EnhancedKeyboard;
extern int32_t PauseElapsedMs;

struct ShiftStateRecord {
  bool RightShift, LeftShift, RightCtrl, LeftCtrl, RightAlt, LeftAlt;
  bool ScrollLockOn, NumLockOn, CapsLockOn, InsertOn;
  bool AnyModifier;
};
extern ShiftStateRecord ShiftState;

// Everywhere, Ctrl-S switches the sound cues off and on and Ctrl-V the
// speech line, silently. IsSwitchKey tells those two keys; ApplySwitchKey
// acts on `key` when it is one of them and says whether it was.
bool IsSwitchKey(int key);
bool ApplySwitchKey(int key);

void WaitKey();
void WaitKeyIn(const CharSet& keys);  // empty set: any key
bool KeyWaiting();
uint16_t ReadBiosKey();
bool DetectEnhancedKeyboard();
void ReadShiftState();
void SetKeyboardFlag(uint8_t mask, bool on);
bool BreakCheckOn();
void SetBreakCheck(bool on);

// ---- Clock -----------------------------------------------------------------
int32_t ClockMs();  // milliseconds since midnight
void PauseMs(uint16_t n);
void PauseSeconds(uint16_t n);
void ResetStopwatch(int n);
void StartStopwatch(int n);
void ReadStopwatch(int n, int32_t& ms);
void StopStopwatch(int n, int32_t& ms);
void SecondsToHms(uint16_t secs, uint16_t& h, uint16_t& m, uint16_t& s);

// ---- Screen reads ----------------------------------------------------------
uint8_t ScreenCharAt(int col, int row);
uint8_t WindowCharAt(int col, int row);
std::string WindowTextAt(int col, int row, int count);
uint8_t ScreenAttrAt(int col, int row);
bool RubOut();

// ---- Text helpers ----------------------------------------------------------
std::string TwoDigits(uint16_t n);
std::string CollapseSpaces(std::string_view s);

// Back to the start-up values (keys, flags, stopwatches).
void ResetKeyboardUtils();

}  // namespace kq
