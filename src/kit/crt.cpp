#include "kit/crt.h"

#include <algorithm>
#include <ctime>
#include <deque>

#include "kit/windows.h"

namespace kq {

bool SpeechLineOff = false;

void EndProgram(int exitCode) { throw ProgramEnd{exitCode}; }

namespace kit {
namespace {

struct Machine {
  Host* host = nullptr;
  HeardObserver* observer = nullptr;
  VideoState video;
  TextArea area;
  uint8_t textAttr = 0x07;
  bool speechLineOpen = false;
  // The part of the current ordinary write not yet reported as heard.
  std::string heardText;
  int heardCol = 1, heardRow = 1;
  BiosKeyboard keyboard;
  // Key events that arrived while a key word was waiting. A terminal can
  // deliver many keys at once (a paste, typing ahead during a long tone);
  // they wait here and enter the buffer one keystroke at a time, in order.
  // A long paste fits many times over (an event is a few bytes).
  std::deque<KeyEvent> heldEvents;
  int pendingScanCode = -1;   // second byte of an extended key, for ReadKey
  int64_t timeOfDayBase = 0;  // TimeOfDayMs at NowMs() == epochMs
  int64_t epochMs = 0;
  uint32_t randomState = 0x2545F491u;
};

Machine& M() {
  static Machine machine;
  return machine;
}

// The key sink used while waiting: collects events into the BIOS keyboard.
// The program sees input one keystroke at a time, as a PC sees keys arrive
// between two looks at the keyboard: once a key word is waiting, later
// events wait too, so the flag bytes stay as they were when that key was
// pressed (the modifiers held, the locks on) until it has been read.
class MachineSink : public KeySink {
 public:
  void OnKeyEvent(const KeyEvent& event) override {
    Machine& m = M();
    if (m.heldEvents.empty() && !m.keyboard.HasKey()) {
      m.keyboard.OnKeyEvent(event);
    } else if (m.heldEvents.size() < kMaxHeldKeyEvents) {
      m.heldEvents.push_back(event);
    } else if (event.action != KeyAction::Release && event.key != Key::None) {
      // Only a runaway input stream gets here; the bell says a key was lost.
      m.host->Bell();
    }
  }
};

// Applies held events in order until one gives a key word. Done when the
// program next looks at the keyboard, not when a word is read, so that a
// change made after that key (a lock key, say) is seen after it. True when
// any event was applied.
bool FeedHeldEvents() {
  Machine& m = M();
  bool fed = false;
  while (!m.heldEvents.empty() && !m.keyboard.HasKey()) {
    m.keyboard.OnKeyEvent(m.heldEvents.front());
    m.heldEvents.pop_front();
    fed = true;
  }
  return fed;
}

uint16_t PopKeyWord() { return M().keyboard.Pop(); }
MachineSink sink;

// Tells the observer of a write a screen reader hears and shows it at once.
void TellHeard(int col, int row, std::string_view text) {
  Machine& m = M();
  m.observer->Heard(m.video, col, row, text, m.speechLineOpen);
  m.host->Present(m.video);
}

// Reports the ordinary output written so far as heard. Called at the end of
// each write and before anything scrolls, so no written text is scrolled
// away before the host showed it.
void ReportHeard() {
  Machine& m = M();
  if (m.heardText.empty()) return;
  if (!SpeechLineOff) TellHeard(m.heardCol, m.heardRow, m.heardText);
  m.heardText.clear();
}

void ScrollAreaUp() {
  Machine& m = M();
  ReportHeard();
  for (int row = m.area.y1; row < m.area.y2; ++row)
    for (int col = m.area.x1; col <= m.area.x2; ++col)
      m.video.At(col, row) = m.video.At(col, row + 1);
  for (int col = m.area.x1; col <= m.area.x2; ++col)
    m.video.At(col, m.area.y2) = Cell{' ', m.textAttr};
}

void LineFeed() {
  Machine& m = M();
  if (m.video.cursorRow >= m.area.y2)
    ScrollAreaUp();
  else
    ++m.video.cursorRow;
}

void PutOrdinary(uint8_t ch) {
  Machine& m = M();
  VideoState& v = m.video;
  if (m.heardText.empty()) {
    m.heardCol = v.cursorCol;
    m.heardRow = v.cursorRow;
  }
  m.heardText += static_cast<char>(ch);
  switch (ch) {
    case 7:
      m.host->Bell();
      return;
    case 8:
      if (v.cursorCol > m.area.x1) --v.cursorCol;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      v.cursorCol = m.area.x1;
      return;
    default:
      break;
  }
  v.At(v.cursorCol, v.cursorRow) = Cell{ch, m.textAttr};
  if (v.cursorCol >= m.area.x2) {
    v.cursorCol = m.area.x1;
    LineFeed();
  } else {
    ++v.cursorCol;
  }
}

int64_t WallClockMsSinceMidnight() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000LL +
         ts.tv_nsec / 1000000;
}

// Pull whatever input the host has without blocking.
void CollectInput() {
  Machine& m = M();
  m.host->Wait(m.host->NowMs(), sink);
}

}  // namespace

void Attach(Host& host, HeardObserver& observer) {
  Machine& m = M();
  m = Machine{};
  m.host = &host;
  m.observer = &observer;
  ResetWindows();
  for (auto& row : m.video.cells) row.fill(Cell{' ', 0x07});
  m.epochMs = host.NowMs();
  m.timeOfDayBase = WallClockMsSinceMidnight();
}

Host& CurrentHost() { return *M().host; }
HeardObserver& CurrentObserver() { return *M().observer; }
VideoState& Video() { return M().video; }

void SetTextArea(int x1, int y1, int x2, int y2) {
  Machine& m = M();
  x1 = std::clamp(x1, 1, kScreenCols);
  x2 = std::clamp(x2, x1, kScreenCols);
  y1 = std::clamp(y1, 1, kScreenRows);
  y2 = std::clamp(y2, y1, kScreenRows);
  m.area = TextArea{x1, y1, x2, y2};
  m.video.cursorCol = x1;
  m.video.cursorRow = y1;
}

TextArea CurrentTextArea() { return M().area; }
uint8_t TextAttr() { return M().textAttr; }
void SetTextAttr(uint8_t attr) { M().textAttr = attr; }
void SetTextColor(int colour) {
  Machine& m = M();
  m.textAttr = static_cast<uint8_t>((m.textAttr & 0x70) | (colour & 0x0F) |
                                    ((colour & 0x10) ? 0x80 : 0));
}
void SetTextBackground(int colour) {
  Machine& m = M();
  m.textAttr =
      static_cast<uint8_t>((m.textAttr & 0x8F) | ((colour & 0x07) << 4));
}

void GotoXY(int col, int row) {
  Machine& m = M();
  int absCol = m.area.x1 + col - 1;
  int absRow = m.area.y1 + row - 1;
  // Like the old screen units, a position outside the area is ignored.
  if (col < 1 || row < 1 || absCol > m.area.x2 || absRow > m.area.y2) return;
  m.video.cursorCol = absCol;
  m.video.cursorRow = absRow;
}

int WhereX() { return M().video.cursorCol - M().area.x1 + 1; }
int WhereY() { return M().video.cursorRow - M().area.y1 + 1; }

void SetCursorShape(CursorShape shape) { M().video.cursorShape = shape; }
CursorShape GetCursorShape() { return M().video.cursorShape; }

void Write(std::string_view text) {
  Machine& m = M();
  if (text.empty()) return;
  if (!SpeechLineOff) m.observer->BeforeHeard(m.video);
  m.heardText.clear();
  for (char c : text) PutOrdinary(static_cast<uint8_t>(c));
  ReportHeard();
}

void WriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Write(line);
}

void ClrScr() {
  Machine& m = M();
  for (int row = m.area.y1; row <= m.area.y2; ++row)
    for (int col = m.area.x1; col <= m.area.x2; ++col)
      m.video.At(col, row) = Cell{' ', m.textAttr};
  m.video.cursorCol = m.area.x1;
  m.video.cursorRow = m.area.y1;
}

void SetSpeechLineOpen(bool open) {
  Machine& m = M();
  if (m.speechLineOpen == open) return;
  m.speechLineOpen = open;
  if (m.observer) m.observer->SpeechWindow(m.video, open);
}

void HeardAsWritten(std::string_view text, int col, int row) {
  if (!SpeechLineOff) TellHeard(col, row, text);
}
bool SpeechLineOpen() { return M().speechLineOpen; }

void FastWrite(std::string_view text, int col, int row, uint8_t attr) {
  if (row < 1 || row > kScreenRows) return;
  VideoState& v = M().video;
  for (char c : text) {
    if (col > kScreenCols) break;
    if (col >= 1) v.At(col, row) = Cell{static_cast<uint8_t>(c), attr};
    ++col;
  }
}

void FastWriteKeepAttr(std::string_view text, int col, int row) {
  if (row < 1 || row > kScreenRows) return;
  VideoState& v = M().video;
  for (char c : text) {
    if (col > kScreenCols) break;
    if (col >= 1) v.At(col, row).ch = static_cast<uint8_t>(c);
    ++col;
  }
}

void ChangeAttribute(int count, int col, int row, uint8_t attr) {
  if (row < 1 || row > kScreenRows) return;
  VideoState& v = M().video;
  for (int i = 0; i < count && col <= kScreenCols; ++i, ++col)
    if (col >= 1) v.At(col, row).attr = attr;
}

uint8_t ReadCharAt(int col, int row) {
  if (col < 1 || row < 1 || col > kScreenCols || row > kScreenRows) return 0;
  return M().video.At(col, row).ch;
}

uint8_t ReadAttrAt(int col, int row) {
  if (col < 1 || row < 1 || col > kScreenCols || row > kScreenRows) return 0;
  return M().video.At(col, row).attr;
}

BiosKeyboard& Keyboard() { return M().keyboard; }

bool KeyWordWaiting() {
  if (!M().keyboard.HasKey()) FeedHeldEvents();
  if (!M().keyboard.HasKey()) CollectInput();
  return M().keyboard.HasKey();
}

uint16_t ReadKeyWord() {
  while (!M().keyboard.HasKey()) WaitForKeyUntil(-1);
  return PopKeyWord();
}

bool KeyPressed() {
  Machine& m = M();
  if (m.pendingScanCode >= 0) return true;
  // Words the standard read skips do not count as a waiting key.
  while (KeyWordWaiting()) {
    if (StandardKeyWord(m.keyboard.Peek())) return true;
    PopKeyWord();
  }
  return false;
}

uint8_t ReadKey() {
  Machine& m = M();
  if (m.pendingScanCode >= 0) {
    auto scan = static_cast<uint8_t>(m.pendingScanCode);
    m.pendingScanCode = -1;
    return scan;
  }
  for (;;) {
    std::optional<uint16_t> word = StandardKeyWord(ReadKeyWord());
    if (!word) continue;
    auto ch = static_cast<uint8_t>(*word & 0xFF);
    if (ch == 0) m.pendingScanCode = *word >> 8;
    return ch;
  }
}

int64_t NowMs() { return M().host->NowMs(); }

int32_t TimeOfDayMs() {
  Machine& m = M();
  int64_t t = m.timeOfDayBase + (m.host->NowMs() - m.epochMs);
  return static_cast<int32_t>(t % 86400000LL);
}

void Flush() { M().host->Present(M().video); }
void FlushEndClear() { M().host->PresentEndClear(M().video); }

bool WaitForKeyUntil(int64_t deadlineMs) {
  Machine& m = M();
  Flush();
  for (;;) {
    FeedHeldEvents();
    if (m.keyboard.HasKey()) break;
    if (deadlineMs >= 0 && m.host->NowMs() >= deadlineMs) break;
    m.host->Wait(deadlineMs, sink);
  }
  return m.keyboard.HasKey();
}

void WaitForInput() {
  Machine& m = M();
  Flush();
  if (m.keyboard.HasKey() || FeedHeldEvents()) return;
  m.host->Wait(-1, sink);
}

void Delay(int ms) {
  Machine& m = M();
  if (ms <= 0) return;
  Flush();
  int64_t deadline = m.host->NowMs() + ms;
  while (m.host->NowMs() < deadline) m.host->Wait(deadline, sink);
}

void Sound(unsigned hz) { M().host->StartTone(hz); }
void NoSound() { M().host->StopTone(); }
void SoundFor(unsigned hz, int ms) { M().host->StartTimedTone(hz, ms); }

int Random(int n) {
  if (n <= 0) return 0;
  // xorshift32: any uniform source serves; it starts from the same state on
  // every run, so the sequence repeats.
  uint32_t& s = M().randomState;
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return static_cast<int>(s % static_cast<uint32_t>(n));
}

}  // namespace kit
}  // namespace kq
