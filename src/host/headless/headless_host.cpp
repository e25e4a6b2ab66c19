/*
 * Plays a script of key events against a virtual clock and records what the program shows, writes
 * and sounds. The script methods append steps, each timed from the one before; nothing is
 * delivered until the program calls Wait, which moves the clock to its deadline or to the next due
 * step, whichever comes first, and hands a due event to the sink. The clock moves only in Wait, so
 * writes and tones recorded between two Waits bear the same time.
 */
#include "host/headless/headless_host.h"

#include <algorithm>
#include <stdexcept>

#include "host/shared/us_layout.h"

namespace kq {
namespace {

struct NamedKey {
  std::string_view name;
  Key key;
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", Key::Enter},
    {"Esc", Key::Escape},
    {"Escape", Key::Escape},
    {"Tab", Key::Tab},
    {"Backspace", Key::Backspace},
    {"Space", Key::Space},
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"Home", Key::Home},
    {"End", Key::End},
    {"PgUp", Key::PageUp},
    {"PgDn", Key::PageDown},
    {"Insert", Key::Insert},
    {"Delete", Key::Delete},
    {"F1", Key::F1},
    {"F2", Key::F2},
    {"F3", Key::F3},
    {"F4", Key::F4},
    {"F5", Key::F5},
    {"F6", Key::F6},
    {"F7", Key::F7},
    {"F8", Key::F8},
    {"F9", Key::F9},
    {"F10", Key::F10},
    {"F11", Key::F11},
    {"F12", Key::F12},
    {"Break", Key::Pause},
    {"Pause", Key::Pause},
    {"Kp0", Key::Kp0},
    {"Kp1", Key::Kp1},
    {"Kp2", Key::Kp2},
    {"Kp3", Key::Kp3},
    {"Kp4", Key::Kp4},
    {"Kp5", Key::Kp5},
    {"Kp6", Key::Kp6},
    {"Kp7", Key::Kp7},
    {"Kp8", Key::Kp8},
    {"Kp9", Key::Kp9},
    {"KpEnter", Key::KpEnter},
    {"CapsLock", Key::CapsLock},
    {"NumLock", Key::NumLock},
};

// Relies on the Key enumerators from LeftShift to RightAlt being contiguous and holding modifiers
// alone.
bool IsModifierKey(Key key) {
  return key >= Key::LeftShift && key <= Key::RightAlt;
}

}  // namespace

KeyEvent NamedKeyEvent(std::string_view name) {
  KeyEvent e;
  // Modifier prefixes.
  for (;;) {
    // The size tests leave at least one character for the key itself: "Ctrl++" becomes Ctrl with
    // "+", while a bare "Ctrl+" keeps its prefix and matches no key.
    if (name.starts_with("Shift+") && name.size() > 6) {
      e.mods |= kLeftShift;
      name.remove_prefix(6);
    } else if (name.starts_with("Ctrl+") && name.size() > 5) {
      e.mods |= kLeftCtrl;
      name.remove_prefix(5);
    } else if (name.starts_with("Alt+") && name.size() > 4) {
      e.mods |= kLeftAlt;
      name.remove_prefix(4);
    } else {
      break;
    }
  }
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) {
      e.key = k.key;
      if (k.key == Key::Enter) e.text = e.mods ? 0 : 13;
      if (k.key == Key::Tab && !e.mods) e.text = 9;
      if (k.key == Key::Escape && !e.mods) e.text = 27;
      if (k.key == Key::Backspace && !e.mods) e.text = 8;
      if (k.key == Key::Space && !e.mods) e.text = ' ';
      return e;
    }
  }
  if (name.size() == 1) {
    auto ch = static_cast<uint8_t>(name[0]);
    KeyForChar kc = KeyTypingChar(ch);
    e.key = kc.key;
    if (kc.shifted) e.mods |= kLeftShift;
    // With Ctrl or Alt held the key word comes from the key, not the text.
    if (!(e.mods & (kAnyCtrl | kAnyAlt))) e.text = ch;
    // "Alt+X" names the letter key: take the letter case-insensitively.
    if ((e.mods & (kAnyCtrl | kAnyAlt)) && ch >= 'A' && ch <= 'Z')
      e.mods &= static_cast<uint8_t>(~kLeftShift);
  }
  return e;
}

void HeadlessHost::Add(Step step) { steps_.push_back(std::move(step)); }

// lastStepTime_ is left alone, so the steps still to come keep their due times.
void HeadlessHost::DropTakenSteps() {
  steps_.erase(steps_.begin(),
               steps_.begin() + static_cast<std::ptrdiff_t>(next_));
  next_ = 0;
}

HeadlessHost& HeadlessHost::Event(const KeyEvent& event, int64_t afterMs) {
  Add({afterMs, true, event, {}});
  return *this;
}

HeadlessHost& HeadlessHost::Press(std::string_view name, int64_t afterMs) {
  KeyEvent e = NamedKeyEvent(name);
  if (e.key == Key::None)
    throw std::invalid_argument("unknown key name: " + std::string(name));
  return Event(e, afterMs);
}

// A character that no key types makes Press throw, with the characters before it already in the
// script.
HeadlessHost& HeadlessHost::Type(std::string_view text, int64_t gapMs) {
  for (char c : text) Press(std::string_view(&c, 1), gapMs);
  return *this;
}

// A step with neither event nor snapshot name: taking it only moves lastStepTime_ on, which delays
// what follows.
HeadlessHost& HeadlessHost::Pause(int64_t ms) {
  Add({ms, false, {}, {}});
  return *this;
}

HeadlessHost& HeadlessHost::Locks(uint8_t on, int64_t afterMs) {
  return Event(LockReport(kCapsLock | kNumLock | kScrollLock, on), afterMs);
}

HeadlessHost& HeadlessHost::Snapshot(std::string name, int64_t afterMs) {
  Add({afterMs, false, {}, std::move(name)});
  return *this;
}

const VideoState& HeadlessHost::SnapshotAt(const std::string& name) const {
  auto it = snapshots_.find(name);
  if (it == snapshots_.end())
    throw std::out_of_range("no snapshot named " + name);
  return it->second;
}

bool HeadlessHost::HasSnapshot(const std::string& name) const {
  return snapshots_.count(name) != 0;
}

// One byte per cell with trailing blanks kept, so column c stands at index c - 1.
std::string HeadlessHost::RowText(const VideoState& v, int row) {
  std::string s;
  for (int col = 1; col <= kScreenCols; ++col)
    s += static_cast<char>(v.At(col, row).ch);
  return s;
}

std::string HeadlessHost::RowText(int row) const {
  return RowText(screen_, row);
}

std::string HeadlessHost::SpeechText() const {
  std::string s;
  for (const HeardWrite& h : heard)
    if (h.speechLine) s += h.text;
  return s;
}

void HeadlessHost::Present(const VideoState& video) {
  screen_ = video;
  ++presents;
}

std::vector<std::string> HeadlessHost::HighlightTexts() const {
  std::vector<std::string> texts;
  for (const Highlight& h : highlights) texts.push_back(h.text);
  return texts;
}

void HeadlessHost::Heard(const VideoState&, int col, int row,
                         std::string_view text, bool speechLine) {
  heard.push_back({now_, col, row, std::string(text), speechLine});
}

// Needs a step at next_. Time counts from when the previous step was due, not from when it was
// taken: after a step due at 500 but taken at 620, one with afterMs 100 is due at 600, so lateness
// does not add up.
int64_t HeadlessHost::DueTime() const {
  return lastStepTime_ + steps_[next_].afterMs;
}

// Pauses and snapshots that are due run on in one go, but an event ends the call. A snapshot set 0
// ms after a key is therefore taken in a later Wait, once the program has had the chance to
// present its answer to that key.
void HeadlessHost::RunDueSteps(KeySink& sink) {
  while (next_ < steps_.size() && DueTime() <= now_) {
    Step& step = steps_[next_];
    // Has to come before next_ moves on, since DueTime reads the step at next_.
    lastStepTime_ = DueTime();
    ++next_;
    if (step.isEvent) {
      sink.OnKeyEvent(step.event);
      // A keystroke is followed by its release, as on a real keyboard; the
      // release carries no modifiers so held-key flags clear again. A
      // modifier key's own press waits for the release the script gives,
      // since the keys pressed meanwhile are pressed with it held.
      if (step.event.key != Key::None &&
          step.event.action != KeyAction::Release &&
          !IsModifierKey(step.event.key)) {
        KeyEvent release = step.event;
        release.action = KeyAction::Release;
        release.mods = 0;
        release.text = 0;
        release.locksKnown = 0;
        sink.OnKeyEvent(release);
      }
      return;  // one event per wake-up, like a key arriving
    }
    // A name used again replaces the earlier picture.
    if (!step.snapshot.empty()) snapshots_[step.snapshot] = screen_;
  }
}

void HeadlessHost::Wait(int64_t deadlineMs, KeySink& sink) {
  if (next_ >= steps_.size()) {
    // A negative deadline means waiting for a key that will not come. Otherwise, with the last
    // step at 5000 and the default limit, deadlines up to 125000 are still met and a later one
    // throws.
    if (deadlineMs < 0 || deadlineMs > lastStepTime_ + runOnLimitMs)
      throw ScriptExhausted{};
    // A deadline already past must not turn the clock back.
    now_ = std::max(now_, deadlineMs);
    return;
  }
  int64_t due = DueTime();
  // On a tie the step wins: with both at 300, the key is delivered in this call.
  if (deadlineMs >= 0 && deadlineMs < due) {
    now_ = std::max(now_, deadlineMs);
    return;
  }
  now_ = std::max(now_, due);
  RunDueSteps(sink);
}

// Closes a tone still sounding first, so at most the last record is open; its length of -1 marks
// it so until StopTone fills it in.
void HeadlessHost::StartTone(unsigned hz) {
  StopTone();
  tones.push_back({now_, -1, hz, heard.size()});
}

// Recorded whole at its start: its end is the host's own, not the program's.
void HeadlessHost::StartTimedTone(unsigned hz, int ms) {
  StopTone();
  tones.push_back({now_, ms, hz, heard.size()});
}

void HeadlessHost::StopTone() {
  // A timed tone already has its length and is left as it is, as is a tone stopped before, so a
  // repeated stop changes nothing.
  if (!tones.empty() && tones.back().lengthMs < 0)
    tones.back().lengthMs = now_ - tones.back().startMs;
}

}  // namespace kq
