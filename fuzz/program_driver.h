// Runs the whole program on the headless host from a script of key events
// decoded from bytes, and watches it: the program ends in an orderly way or
// waits quietly, every key it is given is read within a bounded stretch of
// virtual time, and whenever the main menu comes up the window stack holds
// nothing else. Shared by the whole-program fuzz target and the soak run.
//
// Bytes: the first picks the command line and the display; then each step
// is an operation byte and an argument byte:
//   op   0..159  one of the keys students use most (table below), the gap
//                before it from op / 40; arg >= 0xC0 adds modifiers
//   op 160..223  any key of the model, modifiers op - 160, press or
//                typematic repeat, with or without the terminal's character
//   op 224..239  a release of any key
//   op 240..247  a lock state report (known and on bits from arg)
//   op 248..255  nothing happens for a while (up to about ten minutes)
// Each press is followed by its release, as the headless host does.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/shared/us_layout.h"
#include "kit/crt.h"
#include "kit/windows.h"
#include "shell/main_menu.h"
#include "shell/program.h"

namespace kq::fuzzing {

// How long a key may wait in the keyboard buffer while the program runs on
// without reading any key (tones, pauses, the 30 s limits all fit).
constexpr int64_t kKeyWaitLimitMs = 5 * 60 * 1000;
// How long the program may go on after the script's last step while no key
// waits; past that, a program that only waits is left waiting.
constexpr int64_t kRunOnMs = 60 * 1000;

// Thrown out of the program to end a run whose watcher found a fault.
struct RunFailed {
  std::string what;
};

// The keys a student presses most, by name.
inline constexpr std::array<std::string_view, 40> kCommonKeys = {
    "Enter",     "Esc",      "Up",         "Down",   "Left",   "Right",
    "Home",      "End",      "PgUp",       "PgDn",   "Tab",    "Shift+Tab",
    "Backspace", "Space",    "F1",         "Y",      "N",      "y",
    "n",         "a",        "s",          "d",      "f",      "j",
    "k",         "l",        ";",          "e",      "Alt+X",  "Ctrl+S",
    "Ctrl+V",    "Ctrl+N",   "Ctrl+Break", "Insert", "Delete", "1",
    "Kp5",       "CapsLock", "F10",        "q"};

inline constexpr std::array<int64_t, 4> kCommonGaps = {1, 40, 150, 700};
inline constexpr std::array<int64_t, 8> kPauseScale = {1,    10,    100, 1000,
                                                       5000, 20000, 3,   300};

// The character a US terminal types for `key`, plain or shifted; 0 if none.
inline uint8_t LayoutChar(Key key, bool shifted) {
  static const auto table = [] {
    std::array<std::array<uint8_t, 2>, 256> t{};
    for (int ch = 32; ch <= 126; ++ch) {
      const KeyForChar k = KeyTypingChar(static_cast<uint8_t>(ch));
      if (k.key != Key::None)
        t[static_cast<size_t>(k.key)][k.shifted ? 1 : 0] =
            static_cast<uint8_t>(ch);
    }
    return t;
  }();
  return table[static_cast<size_t>(key)][shifted ? 1 : 0];
}

inline Key AnyKey(uint8_t arg) {
  const int count = static_cast<int>(Key::Count_) - 1;
  return static_cast<Key>(1 + arg % count);
}

// Appends the steps `data` encodes to `host`; returns the number of key
// events among them.
inline size_t DecodeSteps(const uint8_t* data, size_t size,
                          HeadlessHost& host) {
  size_t events = 0;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t op = data[i], arg = data[i + 1];
    if (op < 160) {
      KeyEvent e = NamedKeyEvent(kCommonKeys[op % kCommonKeys.size()]);
      if (arg >= 0xC0) e.mods |= static_cast<uint8_t>(arg & 0x3F);
      host.Event(e, kCommonGaps[op / kCommonKeys.size()]);
      ++events;
    } else if (op < 224) {
      KeyEvent e;
      e.key = AnyKey(arg);
      e.mods = static_cast<uint8_t>(op - 160);
      e.action =
          (arg & 0x80) && (arg & 0x40) ? KeyAction::Repeat : KeyAction::Press;
      if (e.key == Key::Text) {
        e.text = static_cast<uint8_t>(0x80 | (arg * 37));
      } else if (!(arg & 0x40) && !(e.mods & (kAnyCtrl | kAnyAlt))) {
        e.text = LayoutChar(e.key, (e.mods & kAnyShift) != 0);
      }
      host.Event(e, arg & 1 ? 0 : 60);
      ++events;
    } else if (op < 240) {
      KeyEvent e;
      e.key = AnyKey(arg);
      e.action = KeyAction::Release;
      e.mods = static_cast<uint8_t>(op & 0x0F);
      host.Event(e, 20);
      ++events;
    } else if (op < 248) {
      KeyEvent e = LockReport(arg & 7, (arg >> 3) & 7);
      e.mods = static_cast<uint8_t>((arg >> 6) * 5 & 0x3F);
      host.Event(e, 30);
      ++events;
    } else {
      host.Pause((1 + (arg & 31)) * kPauseScale[op & 7] + (arg >> 5));
    }
  }
  return events;
}

// The command line and the display picked by the first byte.
struct StartChoice {
  std::vector<std::string> params;
  DisplayKind display = DisplayKind::Colour;
  bool breakCheck = false;
};

inline StartChoice DecodeStart(uint8_t b) {
  static constexpr std::string_view kSchemes[] = {
      "", "/COLOR", "/co80", "/MONO", "/BW80", "/LCD", "/laptop", "/?"};
  StartChoice c;
  if (b & 1) c.params.emplace_back("/NT");
  const std::string_view scheme = kSchemes[(b >> 1) & 7];
  if (!scheme.empty()) c.params.emplace_back(scheme);
  const int display = (b >> 4) & 7;
  c.display = display == 7   ? DisplayKind::Unsupported
              : display >= 5 ? DisplayKind::Monochrome
                             : DisplayKind::Colour;
  c.breakCheck = (b & 0x80) != 0;
  return c;
}

// The headless host with the watcher in its wait.
class WatchedHost : public HeadlessHost {
 public:
  // Called when the script runs low (the soak run adds more steps).
  std::function<void(WatchedHost&)> refill;
  // Key events delivered so far.
  uint64_t eventsDelivered = 0;

  void Wait(int64_t deadlineMs, KeySink& sink) override {
    if (refill && StepsLeft() < 64) {
      DropTakenSteps();
      refill(*this);
    }
    // Nothing the soak run never looks at piles up.
    if (heard.size() > 4096) heard.clear();
    if (tones.size() > 4096) tones.clear();
    if (bells.size() > 4096) bells.clear();

    CheckMenu();
    const BiosKeyboard& keyboard = kit::Keyboard();
    const int64_t now = NowMs();
    if (!keyboard.HasKey()) {
      keyWaitingSince_ = -1;
    } else if (keyWaitingSince_ < 0 || keyboard.WordsTaken() != taken_) {
      keyWaitingSince_ = now;
      taken_ = keyboard.WordsTaken();
    } else if (now - keyWaitingSince_ > kKeyWaitLimitMs) {
      Fail("a key has waited " + std::to_string(now - keyWaitingSince_) +
           " ms of virtual time unread");
    }
    if (ScriptDone()) {
      if (doneAt_ < 0) doneAt_ = now;
      if (keyboard.HasKey() && deadlineMs < 0)
        Fail("waits for ever with a key in the buffer");
      // The run is over once the program only waits.
      if (!keyboard.HasKey() && (deadlineMs < 0 || now > doneAt_ + kRunOnMs))
        throw ScriptExhausted{};
    }
    // A program that asks again and again without letting time pass or
    // taking a key would spin on a real machine.
    const uint64_t before = eventsDelivered;
    Counter counter{sink, eventsDelivered};
    HeadlessHost::Wait(deadlineMs, counter);
    if (NowMs() != now || eventsDelivered != before) {
      idleWaits_ = 0;
    } else if (++idleWaits_ > kSpinLimit) {
      Fail("asks for input again and again while no time passes");
    }
  }

  [[noreturn]] void Fail(const std::string& what) { throw RunFailed{what}; }

 private:
  struct Counter : KeySink {
    Counter(KeySink& s, uint64_t& n) : sink(s), count(n) {}
    void OnKeyEvent(const KeyEvent& e) override {
      if (e.action != KeyAction::Release || e.key == Key::None) ++count;
      sink.OnKeyEvent(e);
    }
    KeySink& sink;
    uint64_t& count;
  };

  // The main menu keeps what it covers itself and opens only its help page
  // (and the speech line) over itself: when it has come up since the last
  // wait, no window that was already there at that wait may still be on
  // the stack, under it.
  void CheckMenu() {
    const kit::PickList* menu = MainMenuState().menu.get();
    const bool shown = menu != nullptr && menu->Shown();
    if (shown && !menuShown_) {
      for (int depth = 1; depth <= kit::WindowCount(); ++depth)
        if (kit::WindowNumberAt(depth) <= windowsShownAtLastWait_)
          Fail("the main menu came up over " +
               std::to_string(kit::WindowCount()) + " window(s)");
    }
    menuShown_ = shown;
    windowsShownAtLastWait_ = kit::WindowsShown();
  }

  static constexpr int kSpinLimit = 1000000;
  int idleWaits_ = 0;
  int64_t keyWaitingSince_ = -1;
  uint64_t taken_ = 0;
  int64_t doneAt_ = -1;
  bool menuShown_ = false;
  uint64_t windowsShownAtLastWait_ = 0;
};

struct RunOutcome {
  bool failed = false;
  std::string failure;
  int exitCode = -1;  // -1: still running when the script ended
};

// Runs the program once on `host` (its script already set). A failure is
// an exception the program let out, a watcher finding, or an exit code no
// orderly end gives.
inline RunOutcome RunWatched(WatchedHost& host, const StartChoice& start) {
  host.display = start.display;
  host.breakCheck = start.breakCheck;
  host.runOnLimitMs = int64_t{1} << 50;  // the watcher decides when to stop
  RunOutcome out;
  try {
    out.exitCode = RunKeyquill(host, host, {}, start.params);
  } catch (const ScriptExhausted&) {
    out.exitCode = -1;
  } catch (const RunFailed& f) {
    out.failed = true;
    out.failure = f.what;
  } catch (const std::exception& e) {
    out.failed = true;
    out.failure = std::string("exception: ") + e.what();
  }
  if (!out.failed) {
    const bool unsupported = start.display == DisplayKind::Unsupported;
    const bool orderly = out.exitCode == -1 || out.exitCode == 0 ||
                         (unsupported && out.exitCode == 1);
    if (!orderly) {
      out.failed = true;
      out.failure = "ended with exit code " + std::to_string(out.exitCode);
    }
  }
  return out;
}

}  // namespace kq::fuzzing
