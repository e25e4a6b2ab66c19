#include "opentyping/open_typing.h"

#include <string_view>

#include "kit/crt.h"
#include "kit/key_codes.h"
#include "kit/text.h"
#include "lessons/work_border.h"
#include "opentyping/text_buffer.h"
#include "screen/keyboard_utils.h"
#include "screen/sound_cues.h"
#include "screen/speech_line.h"
#include "screen/windows_boxes.h"
#include "state/color_scheme_tables.h"
#include "state/presentation.h"
#include "state/student.h"
#include "typing/scoring.h"
#include "typing/typed_line.h"

namespace kq {
namespace {

constexpr int kTimeLimitSeconds = 30;
constexpr int kLineLimit = 77;  // characters on one screen line
constexpr int kAreaWidth = 78;  // columns 2-79
constexpr int kAreaRows = 21;   // rows 2-22
constexpr uint16_t kStatusRefreshMs = 300;
constexpr int kStatusCol = 3, kStatusRow = 24;
constexpr int kTypingWatch = 1, kIdleWatch = 2;
constexpr std::string_view kLineBreak = "\r\n";
const CharSet kEnterOnly = Chars({kEnter});
const CharSet kNoExceptions{};

constexpr std::string_view kStatusTemplate =
    " Chars.used: XXXXX,free: XXXXX. Time left XX:XX. Speed: XXX, backups: "
    "XXXXX.";
static_assert(kStatusTemplate.size() == 76);

// What one run of the activity keeps between keys.
struct Session {
  int columnCount = 0;  // characters typed on the current screen line
  uint16_t backups = 0;
  uint16_t speed = 0;
  uint8_t lastKey = 255;
  int32_t typingMs = 0;
  int32_t idleMs = 0;
  bool statusShown = false;
};
Session session;

// Overwrites the template field at 1-based `position`, `width` wide.
void PutField(std::string& line, int position, int width,
              const std::string& text) {
  line.replace(position - 1, width, text.substr(0, width));
}

// Each line end in the work area: to column 1 of the next row, scrolling
// the area up when the cursor was on its last row.
void EndScreenLine() { kit::Write(kLineBreak); }

// The row's text from column 1 to just before the cursor.
std::string LineSoFar() {
  return WindowTextAt(1, kit::WhereY(), kit::WhereX() - 1)
      .substr(0, kAreaWidth);
}

// The last run of non-blank characters of `text`; empty when there is none.
std::string LastWord(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  if (end == std::string::npos) return {};
  const size_t before = text.find_last_of(' ', end);
  const size_t start = before == std::string::npos ? 0 : before + 1;
  return text.substr(start, end - start + 1);
}

// The last n stored characters.
std::string StoredTail(uint16_t n) {
  std::string tail;
  for (uint16_t p = UsedCount() - n + 1; p <= UsedCount(); ++p)
    tail += static_cast<char>(TextCharAt(p));
  return tail;
}

void DrawStatusLine(bool final) {
  const std::string line = StatusLineText(UsedCount(), session.typingMs,
                                          session.backups, session.speed);
  kit::FastWrite(line, kStatusCol, kStatusRow, ColorScheme.StatusAttr);
  if (!final) return;
  EndScreenLine();
  WriteWithCursor(FinalLineText(line), kAreaRows, 2, ColorScheme.StatusAttr);
}

// The running status is meant to be seen, not read out. A screen reader
// speaks every change on the screen, the clock's ticks and each key's count
// among them, so with still screens the status is drawn when typing starts
// and next as the final status.
void RefreshStatusLine() {
  if (session.statusShown && CurrentPresentation().stillScreens) return;
  DrawStatusLine(false);
  session.statusShown = true;
}

// A new line (Enter, a space as the line's last character, a word that
// could not be wrapped): the line break replaces the spaces at the end of
// the line. When even then the break does not fit, the bell has rung and
// the line stands as it is, spaces and all, so that the store keeps
// matching the screen.
void NewLine() {
  const uint16_t trimmed = TrimTrailingSpaces();
  if (!AppendText(kLineBreak)) {
    if (trimmed > 0) AppendText(std::string(trimmed, ' '));
    return;
  }
  EndScreenLine();
  session.columnCount = 0;
}

// A word reaching the right margin moves to the next row; the spaces before
// it stay on the screen but not in the store. False when a step that cannot
// fail did.
bool WrapWord() {
  const std::string line = WindowTextAt(1, kit::WhereY(), kLineLimit);
  const size_t lastSpace = line.find_last_of(' ');
  if (lastSpace == std::string::npos) return true;  // the next key breaks it
  const size_t beforeRun = line.find_last_not_of(' ', lastSpace);
  const size_t headLength = beforeRun == std::string::npos ? 0 : beforeRun + 1;
  const std::string tail = line.substr(lastSpace + 1);
  const auto dropped = static_cast<uint16_t>(kLineLimit - headLength);
  const std::string removed = StoredTail(dropped);
  if (!DropLast(dropped)) return false;
  if (!AppendText(std::string(kLineBreak) + tail)) {
    // Only a full store gets here. The word is put back where it stands,
    // and the new line that follows finds no room for its break either:
    // the line keeps its 77 characters, as one without a space does.
    AppendText(removed);
    NewLine();
    return true;
  }
  for (size_t i = 0; i < tail.size(); ++i)
    if (!RubOut()) return false;
  kit::Write(std::string(kLineBreak) + tail);
  session.columnCount = static_cast<int>(tail.size());
  return true;
}

// A printable character typed; false when a step that cannot fail did.
bool TypeCharacter(uint8_t ch) {
  if (session.columnCount == kLineLimit) {
    // The line was filled without a space to wrap at.
    EndScreenLine();
    if (!AppendText(kLineBreak)) return false;
    session.columnCount = 0;
  }
  const std::string text(1, static_cast<char>(ch));
  kit::Write(text);
  ++session.columnCount;
  if (!AppendText(text)) return false;
  if (session.columnCount < kLineLimit) return true;
  if (ch == ' ') {
    NewLine();
    return true;
  }
  return WrapWord();
}

// Backspace within a line, across a line end, or bringing back the line
// that scrolled out above the work area. False when a step that cannot
// fail did.
bool Backspace() {
  const int col = kit::WhereX();
  const int row = kit::WhereY();
  if (col > 1) {
    if (!RubOut() || !DropLast(1)) return false;
    --session.columnCount;
    ++session.backups;
    return true;
  }
  if (row > 1) {
    const std::string prev =
        kit::TrimTrail(WindowTextAt(1, row - 1, kAreaWidth));
    kit::GotoXY(static_cast<int>(prev.size()) + 1, row - 1);
    if (!DropLast(2)) return false;
    session.columnCount = static_cast<int>(prev.size());
    ++session.backups;
    return true;
  }
  const std::string p = PreviousLine();
  if (p.empty() || !p.ends_with(kLineBreak)) {
    Click();  // nothing to bring back
    return true;
  }
  // A line of the full 77 characters comes back like any other.
  const std::string text = p.substr(0, p.size() - 2).substr(0, kLineLimit);
  kit::Write(text);
  if (!DropLast(2)) return false;
  session.columnCount = static_cast<int>(text.size());
  ++session.backups;
  return true;
}

// Acts on one key read; false when a step that cannot fail did.
bool ActOnKey(uint8_t key) {
  if (key == 0) {
    if (ReadTypingKey() == kScanShiftTab)
      Say(LineSoFar(), false, true, kNoExceptions);
    else
      ErrorBeep();
    return true;
  }
  if (key == kTab) {
    Say(LastWord(LineSoFar()), true, true, kNoExceptions);
    return true;
  }
  if (key >= 32 && key <= 126) {
    if (IsFull()) return true;  // refused: the click after every key says so
    return TypeCharacter(key);
  }
  if (key == kEnter) {
    if (UsedCount() <= kTextBufferSize - 2) NewLine();
    return true;
  }
  if (key == kBackspace) return Backspace();
  return true;  // Escape ends the loop; anything else does nothing
}

enum class WaitResult { KeyReady, TimeUp };

// The status line is kept up to date while no key is waiting; the time
// limit and the idle reminder are checked after each refresh.
WaitResult WaitForKey() {
  do {
    ReadStopwatch(kTypingWatch, session.typingMs);
    ReadStopwatch(kIdleWatch, session.idleMs);
    RefreshStatusLine();
    PauseMs(kStatusRefreshMs);
    if (session.typingMs / 1000 >= kTimeLimitSeconds) {
      int32_t idle = 0;
      StopStopwatch(kTypingWatch, session.typingMs);
      StopStopwatch(kIdleWatch, idle);
      TimeUpSignal();
      return WaitResult::TimeUp;
    }
    if (!kit::KeyPressed() &&
        session.idleMs / 1000 >= StudentSettings.IdlePromptSeconds) {
      ResetStopwatch(kIdleWatch);
      StartStopwatch(kIdleWatch);
      IdleBeep();
    }
    // The kit's test, which leaves out key words its key read would skip.
  } while (!kit::KeyPressed());
  return WaitResult::KeyReady;
}

void SetUp() {
  ClearText();
  DrawWorkBorder();
  kit::FastWrite(" " + StudentName + "; Open Typing ", 3, 1,
                 ColorScheme.StatusAttr);
  OpenPlainWindow(2, 2, 79, 22, ColorScheme.WindowColors.text);
  kit::GotoXY(1, 1);
  session = Session{};
  ResetStopwatch(kTypingWatch);
  ResetStopwatch(kIdleWatch);
  StartStopwatch(kTypingWatch);
  StartStopwatch(kIdleWatch);
}

// Closing the work area and clearing the screen, back to the menu.
void TearDown() {
  CloseTopWindow();
  kit::ClrScr();
}

}  // namespace

std::string StatusLineText(uint16_t used, int32_t typingMs, uint16_t backups,
                           uint16_t& speed) {
  std::string line(kStatusTemplate);
  PutField(line, 14, 6, kit::PadRight(std::to_string(used) + ",", 6));
  PutField(line, 26, 6,
           kit::PadRight(std::to_string(kTextBufferSize - used) + ".", 6));
  const int32_t seconds = typingMs / 1000;
  const auto left = static_cast<uint16_t>(
      seconds > kTimeLimitSeconds ? 0 : kTimeLimitSeconds - seconds);
  uint16_t h, m, s;
  SecondsToHms(left, h, m, s);
  PutField(line, 43, 6,
           kit::PadLeft(std::to_string(m) + ":" + TwoDigits(s) + ".", 6));
  speed = WordsPerMinute(used, typingMs);
  PutField(line, 57, 4, kit::PadRight(std::to_string(speed) + ",", 4));
  PutField(line, 71, 6, kit::PadRight(std::to_string(backups) + ".", 6));
  return line;
}

std::string FinalLineText(const std::string& statusLine) {
  const std::string figures = kit::Trim(statusLine.substr(48, 28));
  return kit::PadRight(" " + figures + " Press Enter to continue.", 76);
}

std::string PreviousLine() {
  const uint16_t used = UsedCount();
  if (used < 2) return {};
  if (TextCharAt(used - 1) != '\r' || TextCharAt(used) != '\n') {
    Click();
    return {};
  }
  uint16_t start = 1;
  for (uint16_t p = used - 2; p >= 1; --p)
    if (TextCharAt(p) == '\n') {
      start = p + 1;
      break;
    }
  if (used - start + 1 > 80) start = used - 79;
  return StoredTail(static_cast<uint16_t>(used - start + 1));
}

uint16_t TrimTrailingSpaces() {
  uint16_t count = 0;
  while (!IsEmpty() && TextCharAt(UsedCount()) == ' ') {
    DropLast(1);
    ++count;
  }
  return count;
}

void OpenTypingActivity() {
  MessageBox("Open Typing for " + StudentName + ".",
             "Press Enter to start or Escape to exit.", kEnterOnly);
  if (LastKey == kEscape) return;
  SetUp();
  while (session.lastKey != kEscape) {
    if (WaitForKey() == WaitResult::TimeUp) break;
    ResetStopwatch(kIdleWatch);
    StartStopwatch(kIdleWatch);
    session.lastKey = ReadTypingKey();
    if (!ActOnKey(session.lastKey)) {
      // The store and the screen no longer agree: leave at once.
      Click();
      TearDown();
      LastKey = kEscape;
      return;
    }
    if (IsFull()) Click();
    if (session.lastKey == kEscape)
      StopStopwatch(kTypingWatch, session.typingMs);
  }
  DrawStatusLine(true);
  WaitKeyIn(kEnterOnly);
  TearDown();
}

}  // namespace kq
