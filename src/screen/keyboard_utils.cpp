#include "screen/keyboard_utils.h"

#include <array>

#include "kit/crt.h"
#include "kit/key_codes.h"
#include "kit/text.h"
#include "screen/sound_cues.h"

namespace kq {

uint8_t LastKey = 0;
bool ExtendedFlag = false;
bool EnhancedKeyboard = false;
int32_t PauseElapsedMs = 0;
ShiftStateRecord ShiftState{};

namespace {

struct Stopwatch {
  int64_t start = 0;  // kit::NowMs when last started: monotonic, so no
  int32_t total = 0;  // elapsed time can go negative across midnight
  bool stopped = true;
};
std::array<Stopwatch, 9> stopwatches;

Stopwatch* StopwatchNumber(int n) {
  if (n < 1 || n > 9) return nullptr;
  return &stopwatches[n - 1];
}

int32_t RunningMs(const Stopwatch& w) {
  return static_cast<int32_t>(kit::NowMs() - w.start);
}

// Reads keys into LastKey, acting on the switch keys, until another key
// arrives. Its scan code, if it is an extended key, is still to be read.
void ReadKeySkippingToggles() {
  LastKey = kit::ReadKey();
  while (ApplySwitchKey(LastKey)) LastKey = kit::ReadKey();
}

// Blocks until `limitMs` have passed since the start or a key is waiting.
// The first millisecond is always waited, as the polling loop this stands
// for did before its first look at the keyboard.
void PauseUntil(int64_t limitMs) {
  const int64_t t0 = kit::NowMs();
  kit::Delay(1);
  for (;;) {
    int64_t elapsed = kit::NowMs() - t0;
    PauseElapsedMs = static_cast<int32_t>(elapsed);
    if (elapsed >= limitMs || kit::KeyPressed()) return;
    // Returns early for a key word; KeyPressed above then decides whether
    // it counts (words the standard read skips are dropped there).
    kit::WaitForKeyUntil(t0 + limitMs);
  }
}

}  // namespace

// ---- Keys ------------------------------------------------------------------

bool IsSwitchKey(int key) { return key == kCtrlS || key == kCtrlV; }

bool ApplySwitchKey(int key) {
  if (key == kCtrlS)
    SoundCuesOn = !SoundCuesOn;
  else if (key == kCtrlV)
    SpeechLineOff = !SpeechLineOff;
  return IsSwitchKey(key);
}

void WaitKey() {
  ExtendedFlag = false;
  ReadKeySkippingToggles();
  if (LastKey == 0) {
    LastKey = kit::ReadKey();
    ExtendedFlag = true;
  }
}

void WaitKeyIn(const CharSet& keys) {
  for (;;) {
    ExtendedFlag = false;
    ReadKeySkippingToggles();
    if (LastKey == 0) {
      LastKey = kit::ReadKey();
      ExtendedFlag = true;
    } else {
      LastKey = kit::UpcaseCp437(LastKey);
    }
    // The byte decides, whatever ExtendedFlag says: PgUp passes for 'I'.
    if (keys.none() || Contains(keys, LastKey) || LastKey == kEscape) return;
    Click();
  }
}

bool KeyWaiting() {
  if (EnhancedKeyboard) return kit::KeyWordWaiting();
  // The standard function drops what the old keyboard could not produce.
  while (kit::KeyWordWaiting()) {
    if (StandardKeyWord(kit::Keyboard().Peek())) return true;
    kit::Keyboard().Pop();
  }
  return false;
}

uint16_t ReadBiosKey() {
  if (EnhancedKeyboard) return kit::ReadKeyWord();
  for (;;)
    if (auto word = StandardKeyWord(kit::ReadKeyWord())) return *word;
}

bool DetectEnhancedKeyboard() {
  // The extended shift status (function 12h) returns the first flag byte in
  // AL on an enhanced keyboard; an old BIOS leaves AL as something else.
  auto extendedShiftStatus = [] { return kit::Keyboard().flags.shift; };
  const uint8_t& flagByte = kit::Keyboard().flags.shift;
  bool enhanced = false;
  if (extendedShiftStatus() == flagByte) {
    // Change the byte, so that a register that merely held the same value
    // by chance is told apart from a real answer.
    SetKeyboardFlag(kFlagRightShift, true);
    uint8_t al = extendedShiftStatus();
    uint8_t byte = flagByte;
    SetKeyboardFlag(kFlagRightShift, false);
    enhanced = al == byte;
  }
  EnhancedKeyboard = enhanced;
  return enhanced;
}

void ReadShiftState() {
  const uint8_t first = kit::Keyboard().flags.shift;
  const uint8_t second = kit::Keyboard().flags.extended;
  ShiftStateRecord& s = ShiftState;
  s.RightShift = first & kFlagRightShift;
  s.LeftShift = first & kFlagLeftShift;
  s.RightCtrl = (first & kFlagCtrl) && !(second & kFlagLeftCtrl);
  s.LeftCtrl = (first & kFlagCtrl) && (second & kFlagLeftCtrl);
  s.RightAlt = (first & kFlagAlt) && !(second & kFlagLeftAlt);
  s.LeftAlt = (first & kFlagAlt) && (second & kFlagLeftAlt);
  s.ScrollLockOn = first & kFlagScrollLock;
  s.NumLockOn = first & kFlagNumLock;
  s.CapsLockOn = first & kFlagCapsLock;
  s.InsertOn = first & kFlagInsert;
  s.AnyModifier = s.RightShift || s.LeftShift || s.RightCtrl || s.LeftCtrl ||
                  s.RightAlt || s.LeftAlt;
}

void SetKeyboardFlag(uint8_t mask, bool on) {
  uint8_t& byte = kit::Keyboard().flags.shift;
  byte = on ? static_cast<uint8_t>(byte | mask)
            : static_cast<uint8_t>(byte & ~mask);
}

bool BreakCheckOn() { return kit::CurrentHost().BreakCheck(); }
void SetBreakCheck(bool on) { kit::CurrentHost().SetBreakCheck(on); }

// ---- Clock -----------------------------------------------------------------

int32_t ClockMs() { return kit::TimeOfDayMs(); }

void PauseMs(uint16_t n) {
  if (n == 0) return;
  PauseUntil(n);
}

void PauseSeconds(uint16_t n) {
  if (n == 0) return;
  // Only whole seconds count: E div 1000 >= N is E >= N * 1000.
  PauseUntil(static_cast<int64_t>(n) * 1000);
}

void ResetStopwatch(int n) {
  if (Stopwatch* w = StopwatchNumber(n)) *w = Stopwatch{};
}

void StartStopwatch(int n) {
  Stopwatch* w = StopwatchNumber(n);
  if (!w || !w->stopped) return;  // a running stopwatch keeps its start
  w->start = kit::NowMs();
  w->stopped = false;
}

void ReadStopwatch(int n, int32_t& ms) {
  const Stopwatch* w = StopwatchNumber(n);
  if (!w) {
    ms = 0;
    return;
  }
  ms = w->stopped ? w->total : RunningMs(*w);
}

void StopStopwatch(int n, int32_t& ms) {
  Stopwatch* w = StopwatchNumber(n);
  if (!w) {
    ms = 0;
    return;
  }
  if (!w->stopped) {
    w->total += RunningMs(*w);
    w->stopped = true;
  }
  ms = w->total;
}

void SecondsToHms(uint16_t secs, uint16_t& h, uint16_t& m, uint16_t& s) {
  h = m = s = 0;
  if (secs > 65529) return;
  s = secs % 60;
  h = secs / 3600;
  m = static_cast<uint16_t>(secs / 60 - h * 60);
}

// ---- Screen reads ----------------------------------------------------------

uint8_t ScreenCharAt(int col, int row) {
  if (col > kScreenCols || row > kScreenRows) return 0;
  return kit::ReadCharAt(col, row);
}

uint8_t WindowCharAt(int col, int row) {
  if (col > kScreenCols || row > kScreenRows) return 0;
  const kit::TextArea a = kit::CurrentTextArea();
  return kit::ReadCharAt(a.x1 + col - 1, a.y1 + row - 1);
}

std::string WindowTextAt(int col, int row, int count) {
  if (col < 1 || col > kScreenCols || row < 1 || row > kScreenRows ||
      count > 81 - col)
    return {};
  const kit::TextArea a = kit::CurrentTextArea();
  // Video memory is one run of cells: a read past column 80 goes on at the
  // start of the next row, and stops at the end of the screen.
  int cell = (a.y1 + row - 2) * kScreenCols + (a.x1 + col - 2);
  std::string text;
  for (int i = 0; i < count && cell < kScreenCols * kScreenRows; ++i, ++cell)
    text += static_cast<char>(
        kit::ReadCharAt(cell % kScreenCols + 1, cell / kScreenCols + 1));
  return text;
}

uint8_t ScreenAttrAt(int col, int row) { return kit::ReadAttrAt(col, row); }

bool RubOut() {
  const int col = kit::WhereX();
  const int row = kit::WhereY();
  if (col <= 1) return false;
  kit::GotoXY(col - 1, row);
  LastKey = kit::ReadCharAt(kit::Video().cursorCol, kit::Video().cursorRow);
  kit::Write(" ");
  kit::GotoXY(col - 1, row);
  return true;
}

// ---- Text helpers ----------------------------------------------------------

std::string TwoDigits(uint16_t n) {
  std::string text = std::to_string(n);
  if (text.size() < 2) text.insert(0, 1, '0');
  return text;
}

std::string CollapseSpaces(std::string_view s) {
  std::string text = kit::Trim(s);
  if (text.size() < 3) return {};
  // The ends are not blank now, so only inner runs are left to shorten.
  for (size_t i = 2; i + 1 < text.size();) {
    if (text[i] == ' ' && text[i - 1] == ' ')
      text.erase(i, 1);
    else
      ++i;
  }
  return text;
}

void ResetKeyboardUtils() {
  LastKey = 0;
  ExtendedFlag = false;
  EnhancedKeyboard = false;
  PauseElapsedMs = 0;
  ShiftState = ShiftStateRecord{};
  stopwatches.fill(Stopwatch{});
}

}  // namespace kq
