// TypeLine: one model line typed against the model row, with the spoken
// guidance of its code letters, the idle prompt and, in Timed mode, the
// tick countdown and its time gauge.
#include "typing/typed_line.h"

#include "kit/char_set.h"
#include "kit/crt.h"
#include "kit/key_codes.h"
#include "kit/text.h"
#include "screen/keyboard_utils.h"
#include "screen/sound_cues.h"
#include "screen/speech_line.h"
#include "state/student.h"
#include "typing/key_stats.h"

namespace kq {

TypingModeKind TypingMode = TypingModeKind::Drill;
bool LineSkipAllowed = false;
uint8_t ReadingWidth = kScreenCols;
uint8_t TimedTicksLeft = 0;
uint8_t TickSeconds = 0;

void ResetTypingEngine() {
  TypingMode = TypingModeKind::Drill;
  LineSkipAllowed = false;
  ReadingWidth = kScreenCols;
  TimedTicksLeft = 0;
  TickSeconds = 0;
  ResetTypingKeyReader();
}

namespace {

constexpr int kTypingStopwatch = 1;

// First code letter: how the model is read out.
enum class Unit { Letters, Words };
// Second code letter: when it is read out.
enum class Prompting { WholeLine, EachWord };

const CharSet kNoExceptions{};
const CharSet kSpaceOnly = Chars({' '});

// The state of one TypeLine call.
struct LineRun {
  Unit unit = Unit::Letters;
  Prompting prompting = Prompting::EachWord;
  bool helpFlag = false;   // the student needed help in this word
  bool spaceSeen = false;  // a model space has just been typed
  int32_t idleMs = 0;      // Timed mode: time since the last key
  int32_t tickMs = 0;      // Timed mode: time towards the next tick
};

bool IsPrintable(uint8_t key) { return key >= 32 && key <= 126; }

// The help every kind of line gets: the current word, spelled.
void SpellCurrentWord() { Say(CurrentWord(), true, true, kNoExceptions); }

void SayRestOfLine(Unit unit) {
  if (unit == Unit::Letters)
    Say(RestOfLine(), true, true, kNoExceptions);
  else
    Say(RestOfLine(), false, true, kSpaceOnly);
}

// What a line says at its start and, for EachWord lines, at every word.
void AnnounceModel(const LineRun& run) {
  if (run.prompting == Prompting::WholeLine)
    SayRestOfLine(run.unit);
  else
    Say(CurrentWord(), run.unit == Unit::Letters, true, kNoExceptions);
}

// One step of the gauge in columns 79-80: half a row empties from the top.
void TimeGaugeStep() {
  int n = 51 - TimedTicksLeft;
  if (n % 2 != 0)
    kit::FastWriteKeepAttr("\xDC\xDC", 79, n / 2 + 1);
  else
    kit::FastWriteKeepAttr("  ", 79, n / 2);
  Tone(static_cast<uint16_t>(n * n + 100), 20);
}

// Drill mode: wait without a time limit, prompting when the student idles.
void WaitForKeyDrill(LineRun& run) {
  uint8_t idleSeconds = StudentSettings.IdlePromptSeconds;
  while (!kit::KeyPressed()) {
    if (idleSeconds == 0) {  // no idle prompt: just block until a key
      kit::WaitForKeyUntil(-1);
      continue;
    }
    PauseSeconds(idleSeconds);
    if (kit::KeyPressed()) break;
    SpellCurrentWord();
    run.helpFlag = true;
  }
}

// Timed mode: wait in one-second slices, counting idle time and ticks.
// False when the last tick has run out.
bool WaitForKeyTimed(LineRun& run) {
  StartStopwatch(kTypingStopwatch);
  while (!kit::KeyPressed()) {
    PauseSeconds(1);
    run.idleMs += PauseElapsedMs;
    run.tickMs += PauseElapsedMs;
    if (run.idleMs / 1000 >= StudentSettings.IdlePromptSeconds) {
      run.idleMs = 0;
      run.helpFlag = true;
      SpellCurrentWord();
    }
    if (run.tickMs / 1000 >= TickSeconds) {
      run.tickMs = 0;
      if (StudentSettings.TimeGauge) TimeGaugeStep();
      if (TimedTicksLeft > 0) --TimedTicksLeft;
      if (TimedTicksLeft == 0) return false;
    }
  }
  return true;
}

// A correct key: echo it, and at the first letter of a new word announce
// what the line's code letters ask for.
void AcceptKey(uint8_t key, LineRun& run, TypingTally& tally,
               uint8_t& expected) {
  ++tally.correctChars;
  kit::Write(std::string(1, static_cast<char>(key)));
  if (key == ' ') run.spaceSeen = true;
  expected = ModelChar();
  if (expected == ' ' || !run.spaceSeen) return;
  if (run.prompting == Prompting::EachWord || run.helpFlag) AnnounceModel(run);
  run.helpFlag = false;
  run.spaceSeen = false;
}

// Tells the observer, as the line ends however it ends, that no model waits.
struct ModelWaitEnd {
  ~ModelWaitEnd() { kit::CurrentObserver().AwaitingModelKey({}, 0); }
};

}  // namespace

uint8_t TypeLine(std::string_view modelLine, TypingTally& tally,
                 const std::function<void()>& announced) {
  tally.correctChars = 0;
  tally.errorKeys = 0;
  std::string line = CollapseSpaces(modelLine);
  if (line.size() < 3) return kLineRefused;

  LineRun run;
  switch (line[0]) {
    case 'L':
    case 'l':
      run.unit = Unit::Letters;
      break;
    case 'W':
    case 'w':
      run.unit = Unit::Words;
      break;
    default:
      return kLineRefused;
  }
  switch (line[1]) {
    case 'A':
    case 'a':
      run.prompting = Prompting::WholeLine;
      break;
    case 'S':
    case 's':
      run.prompting = Prompting::EachWord;
      break;
    default:
      return kLineRefused;
  }
  tally.elapsedMs = 0;
  const std::string text = kit::Trim(std::string_view(line).substr(2));

  kit::TextArea area = kit::CurrentTextArea();
  kit::FastWriteKeepAttr(std::string_view(text).substr(0, area.Width()),
                         area.x1, area.y1);
  kit::GotoXY(1, 2);
  AnnounceModel(run);
  if (announced) announced();
  uint8_t expected = ModelChar();
  ResetStopwatch(kTypingStopwatch);

  const bool drill = TypingMode == TypingModeKind::Drill;
  uint8_t endKey = 0;
  ModelWaitEnd modelWaitEnd;
  while (endKey != kEscape && tally.correctChars < text.size() &&
         !(endKey == kCtrlN && LineSkipAllowed)) {
    // Only correct keys advance, so the count typed is where the model is.
    kit::CurrentObserver().AwaitingModelKey(text, tally.correctChars);
    if (drill)
      WaitForKeyDrill(run);
    else if (!WaitForKeyTimed(run))
      return kLineTimeUp;

    endKey = ReadTypingKey();
    run.idleMs = 0;
    if (endKey != kTab && endKey != 0 && endKey != kCtrlS && endKey != kCtrlV)
      StartStopwatch(kTypingStopwatch);

    if (endKey == 0) {
      uint8_t scan = ReadTypingKey();
      run.helpFlag = true;
      if (scan == kScanShiftTab) {
        SayRestOfLine(run.unit);
        endKey = scan;
      } else {
        ErrorBeep();
      }
      continue;
    }
    if (endKey == kTab) {
      SpellCurrentWord();
      run.helpFlag = true;
    } else if (IsPrintable(endKey)) {
      if (drill) RecordKeystroke(expected, endKey);
      if (endKey == expected) {
        AcceptKey(endKey, run, tally, expected);
      } else {
        ++tally.errorKeys;
        ErrorBeep();
        run.helpFlag = true;
        run.spaceSeen = false;
        SpellCurrentWord();
      }
    }
  }

  int32_t ms = 0;
  StopStopwatch(kTypingStopwatch, ms);
  tally.elapsedMs = ms;
  if (IsPrintable(endKey)) endKey = kLineCompleted;
  bool allTyped = tally.correctChars == text.size();
  if ((endKey != kEscape && allTyped && drill) || endKey == kCtrlN)
    CompletionSweep();
  if (endKey == kCtrlN) tally = TypingTally{};
  return endKey;
}

}  // namespace kq
