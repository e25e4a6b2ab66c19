#include "host/terminal/terminal_host.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include "host/terminal/tty_guard.h"

namespace kq {
namespace {

constexpr const char* kClearScreen = "\x1b[0m\x1b[H\x1b[2J";
constexpr const char* kAutowrapOff = "\x1b[?7l";
constexpr size_t kReadChunk = 4096;

int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string KittyPush(int flags) {
  return "\x1b[>" + std::to_string(flags) + "u";
}

// How many primary device attributes replies, CSI ? params c, `bytes` holds.
int CountDeviceAttributesReplies(const std::string& bytes) {
  int count = 0;
  for (size_t at = bytes.find("\x1b[?"); at != std::string::npos;
       at = bytes.find("\x1b[?", at + 1)) {
    size_t i = at + 3;
    while (i < bytes.size() &&
           ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';'))
      ++i;
    if (i < bytes.size() && bytes[i] == 'c') ++count;
  }
  return count;
}

}  // namespace

TerminalHost::TerminalHost(TerminalOptions options)
    : options_(options),
      caps_(options.caps ? *options.caps : DetectTerminalCaps()),
      glyphs_(options.glyphs ? *options.glyphs : Utf8Glyphs()),
      renderer_(caps_.display == DisplayKind::Colour ? ColourMode::Colour
                                                     : ColourMode::Monochrome,
                caps_.cursorStyle,
                caps_.linuxConsole ? BrightText::Bold : BrightText::Aixterm,
                glyphs_, caps_.scroll) {
  decoder_.SetEscapeTimeout(options_.escapeDelayMs);
  // Until Start, break checking is whatever the terminal does now.
  termios t{};
  if (tcgetattr(options_.inFd, &t) == 0) breakCheck_ = (t.c_lflag & ISIG) != 0;
}

TerminalHost::~TerminalHost() { Stop(); }

bool TerminalHost::StdioIsTerminal() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

bool TerminalHost::Start(std::string& error) {
  if (started_) return true;
  if (!isatty(options_.inFd) || !isatty(options_.outFd)) {
    error = "input and output must be a terminal";
    return false;
  }
  if (!tty::Enter(options_.inFd, options_.outFd, error)) return false;
  started_ = true;
  breakCheck_ = (tty::Saved().c_lflag & ISIG) != 0;
  // Short waits (a 1 ms key tick) should end when asked, not up to the
  // default 50 microseconds of timer slack later.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  console_ = IsLinuxConsole(options_.inFd);

  // The Linux console (and screen readers that emulate it) has no kitty
  // protocol and would misread the query; a terminal that cannot be driven
  // gets no escape sequences at all. Elsewhere the protocol is only asked
  // about: a screen reader that keeps its own model of the terminal and
  // does not know the protocol reads a push as text ("11u"), so the push
  // goes only to a terminal that answered the protocol's query. The query
  // goes out at the end of the first screen and its answer is taken by the
  // waits that follow, so the first screen does not wait for the terminal;
  // the answer tells that the screen is drawn.
  if (options_.kittyFlags > 0 && !console_ && !caps_.linuxConsole &&
      caps_.display != DisplayKind::Unsupported)
    query_ = Query::Owed;
  UpdateExitSequence();
  return true;
}

void TerminalHost::AskIfOwed(std::string& out) {
  if (query_ != Query::Owed) return;
  query_ = Query::Asked;
  askedAtMs_ = NowMs();
  // A terminal without the protocol answers only the device attributes.
  decoder_.ForgetDeviceAttributes();
  out += "\x1b[?u\x1b[c";
}

void TerminalHost::TakeAnswers() {
  if (!decoder_.DeviceAttributesSeen()) return;
  if (query_ == Query::Asked && decoder_.KittyFlagsReply() >= 0) {
    kittyPushed_ = true;
    UpdateExitSequence();
    // Asked again, so that the decoder reads the keys with the flags the
    // terminal took.
    query_ = Query::Confirming;
    decoder_.ForgetDeviceAttributes();
    Write(KittyPush(options_.kittyFlags) + "\x1b[?u\x1b[c");
  } else if (query_ == Query::Asked || query_ == Query::Confirming) {
    query_ = Query::Answered;
  }
}

void TerminalHost::AwaitShown(int64_t deadlineMs) {
  if (!started_) return;
  int64_t until = askedAtMs_ + options_.replyWaitMs;
  if (deadlineMs >= 0) until = std::min(until, deadlineMs);
  // A key ends the wait: the program answers it first. So does a signal,
  // which the next Wait handles.
  while (query_ == Query::Asked && held_.empty() && !inputClosed_) {
    const int64_t left = until - NowMs();
    if (left <= 0) return;
    pollfd fds[2] = {{options_.inFd, POLLIN, 0}, {tty::WakeFd(), POLLIN, 0}};
    const int r =
        poll(fds, tty::WakeFd() >= 0 ? 2 : 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || !(fds[0].revents & POLLIN)) return;
    ReadInput(held_);
  }
}

void TerminalHost::Stop() {
  if (!started_) return;
  started_ = false;
  if (options_.tones) options_.tones->Stop();
  const std::string seq = ExitSequence(true);
  // From here a signal must not pop the keyboard mode a second time.
  tty::SetExitSequence(ExitSequence(false), SignalExitTail());
  // An answer still on its way would reach the shell as typed text.
  const int unanswered =
      query_ == Query::Asked || query_ == Query::Confirming ? 1 : 0;
  if (kittyPushed_ && !inputClosed_) {
    // Wait for the terminal to get past the pop, so that no key report
    // sent under the protocol is left for the shell to read. Only asked of
    // a terminal that answered the same query before.
    Write(seq + "\x1b[c");
    DrainReplies(unanswered + 1);
  } else {
    Write(seq);
    if (unanswered > 0 && !inputClosed_) DrainReplies(unanswered);
  }
  query_ = Query::Answered;
  tty::SetExitSequence("");
  tty::Leave();
}

void TerminalHost::DrainReplies(int replies) {
  std::string got;
  const int64_t until = NowMs() + options_.replyWaitMs;
  while (CountDeviceAttributesReplies(got) < replies) {
    const int64_t left = until - NowMs();
    if (left <= 0) return;
    pollfd p{options_.inFd, POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || !(p.revents & POLLIN)) return;
    char buf[512];
    const ssize_t n = read(options_.inFd, buf, sizeof buf);
    if (n <= 0) return;
    got.append(buf, static_cast<size_t>(n));
  }
}

std::string TerminalHost::ExitSequence(bool popKeyboard) const {
  std::string s;
  if (kittyPushed_ && popKeyboard) s += "\x1b[<u";
  if (!screenTaken_) return s;
  s += "\x1b[0m\x1b[?7h";
  if (caps_.cursorStyle == CursorStyleKind::Decscusr) s += "\x1b[0 q";
  if (caps_.cursorStyle == CursorStyleKind::LinuxConsole) s += "\x1b[?0c";
  s += "\x1b[?25h";
  if (haveLast_ && !tooSmall_) {
    const int col = std::clamp(last_.cursorCol, 1, kScreenCols);
    const int row = std::clamp(last_.cursorRow, 1, kScreenRows);
    s += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  }
  return s;
}

std::string TerminalHost::SignalExitTail() const {
  if (!screenTaken_) return "";
  // The shell's next words go on the line after the program's screen (or
  // after the size notice), not over whatever the cursor was in.
  if (tooSmall_) return "\r\n";
  return "\x1b[" + std::to_string(kScreenRows) + ";1H\r\n";
}

void TerminalHost::UpdateExitSequence() {
  if (started_) tty::SetExitSequence(ExitSequence(true), SignalExitTail());
}

void TerminalHost::Write(std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    const ssize_t w = write(options_.outFd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && errno == EAGAIN) {
      // Output left non-blocking by someone else: wait until it drains.
      pollfd o{options_.outFd, POLLOUT, 0};
      if (poll(&o, 1, 1000) <= 0) return;
    } else {
      return;  // the terminal is gone; Wait finds out from the input side
    }
  }
}

int64_t TerminalHost::NowMs() { return MonotonicMs(); }

// ---- Output ----------------------------------------------------------------

void TerminalHost::TakeScreen(std::string& out) {
  screenTaken_ = true;
  out += kAutowrapOff;
  out += kClearScreen;
  CheckSize(false, out);
}

void TerminalHost::CheckSize(bool redraw, std::string& out) {
  winsize ws{};
  int cols = kScreenCols, rows = kScreenRows;
  // A terminal that does not know its size is taken to be big enough.
  if (ioctl(options_.outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 &&
      ws.ws_row > 0) {
    cols = ws.ws_col;
    rows = ws.ws_row;
  }
  const bool small = cols < kScreenCols || rows < kScreenRows;
  if (small) {
    out += TooSmallNotice(cols, rows);
    if (!tooSmall_) noticeToSay_ = true;
    smallCols_ = cols;
    smallRows_ = rows;
  } else if (tooSmall_ || redraw) {
    out += kClearScreen;
  }
  tooSmall_ = small;
  renderer_.SetTerminalWidth(cols);
  renderer_.Invalidate();
  if (!small && redraw && haveLast_) renderer_.Render(last_, out);
}

void TerminalHost::Present(const VideoState& video) {
  if (!started_) return;
  last_ = video;
  haveLast_ = true;
  // Everything for this frame goes out in one write.
  std::string out;
  if (!screenTaken_) TakeScreen(out);
  if (!tooSmall_) renderer_.Render(video, out);
  // After the first screen, so that the answer says it has been drawn.
  AskIfOwed(out);
  if (!out.empty()) Write(out);
  UpdateExitSequence();
}

void TerminalHost::PresentEndClear(const VideoState& video) {
  if (!started_ || !screenTaken_ || tooSmall_) return Present(video);
  last_ = video;
  haveLast_ = true;
  std::string out = kClearScreen;
  renderer_.AssumeClearedTo(video);
  renderer_.Render(video, out);
  Write(out);
  UpdateExitSequence();
}

void TerminalHost::Bell() { Write("\a"); }

void TerminalHost::PlainOutput(std::string_view text) {
  std::string out;
  AskIfOwed(out);
  char previous = 0;
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '\n' && previous != '\r') out += '\r';
    if (byte == '\n' || byte == '\r' || byte == '\t' || byte == '\a' ||
        byte == '\b') {
      out += c;
    } else {
      out += glyphs_[byte];
    }
    previous = c;
  }
  Write(out);
  // The terminal cursor moved where the renderer cannot follow it.
  if (screenTaken_) renderer_.Invalidate();
}

// ---- Sound and break checking
// ------------------------------------------------

void TerminalHost::StartTone(unsigned hz) {
  if (!options_.tones) return;
  if (hz <= 18)
    options_.tones->Stop();
  else
    options_.tones->Start(hz);
}

void TerminalHost::StopTone() {
  if (options_.tones) options_.tones->Stop();
}

void TerminalHost::StartTimedTone(unsigned hz, int ms) {
  if (options_.tones && hz > 18 && ms > 0)
    options_.tones->Play(hz, static_cast<unsigned>(ms));
}

void TerminalHost::SetBreakCheck(bool on) {
  breakCheck_ = on;
  // On, Ctrl-C raises SIGINT, which restores the terminal and ends the
  // program; off, it is a key like any other.
  if (started_) tty::SetInterruptKey(on);
}

// ---- Input -----------------------------------------------------------------

void TerminalHost::ApplyKittyReply() {
  const int reply = decoder_.KittyFlagsReply();
  if (reply >= 0 && reply != decoder_.KittyFlags())
    decoder_.SetKittyFlags(reply);
}

void TerminalHost::ReadInput(std::vector<KeyEvent>& events) {
  uint8_t buf[kReadChunk];
  const ssize_t n = read(options_.inFd, buf, sizeof buf);
  if (n > 0) {
    decoder_.Feed(buf, static_cast<size_t>(n), NowMs(), events);
    ApplyKittyReply();
    TakeAnswers();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    inputClosed_ = true;
  }
}

void TerminalHost::InputClosed(KeySink& sink) {
  std::vector<KeyEvent> events;
  decoder_.Expire(events);
  for (const KeyEvent& e : events) sink.OnKeyEvent(e);
  throw ProgramEnd{kInputClosedExitCode};
}

void TerminalHost::RefuseKeys(std::vector<KeyEvent>& events) {
  bool pressed = false;
  std::erase_if(events, [&pressed](const KeyEvent& e) {
    // Releases and the modifier keys only keep the keyboard's state true
    // for when the screen comes back; nothing acts on them.
    if (e.action == KeyAction::Release) return false;
    switch (e.key) {
      case Key::LeftShift:
      case Key::RightShift:
      case Key::LeftCtrl:
      case Key::RightCtrl:
      case Key::LeftAlt:
      case Key::RightAlt:
        return false;
      default:
        break;
    }
    pressed |= e.action == KeyAction::Press && e.key != Key::None;
    return true;
  });
  if (!pressed) return;
  Write("\a" + TooSmallReminder(smallCols_, smallRows_));
  if (options_.sayNotice)
    options_.sayNotice(TooSmallMessage(smallCols_, smallRows_));
}

bool TerminalHost::PollConsole(KeySink& sink) {
  // While the notice shows, a lock change waits to be reported until the
  // screen is back.
  if (!console_ || tooSmall_) return false;
  const std::optional<ConsoleKeyState> state =
      ReadConsoleKeyState(options_.inFd);
  if (!state || state == consoleState_) return false;
  consoleState_ = state;
  KeyEvent e = LockReport(kCapsLock | kNumLock | kScrollLock, state->locks);
  e.mods = state->mods;
  sink.OnKeyEvent(e);
  return true;
}

void TerminalHost::AddConsoleState(std::vector<KeyEvent>& events) {
  const std::optional<ConsoleKeyState> state =
      ReadConsoleKeyState(options_.inFd);
  if (!state) return;
  // Taken now, so PollConsole reports only what changes after these keys.
  consoleState_ = state;
  for (KeyEvent& e : events) AddConsoleKeyState(e, *state);
}

void TerminalHost::OnSignals() {
  const tty::Pending p = tty::TakePending();
  if (p.continued) {
    // Back from a stop: the shell had the terminal in its own mode.
    tty::Reapply();
    if (p.wasRestored && kittyPushed_) Write(KittyPush(options_.kittyFlags));
    if (screenTaken_) Write(kAutowrapOff);
  }
  if ((p.resized || p.continued) && screenTaken_) {
    std::string out;
    CheckSize(true, out);
    Write(out);
    UpdateExitSequence();
  }
}

void TerminalHost::Wait(int64_t deadlineMs, KeySink& sink) {
  if (!started_) return;
  // The program's words go to a speech output before a wait that may
  // block, not before a look at the keys: the notice goes after them.
  const bool mayBlock = deadlineMs < 0 || deadlineMs > NowMs();
  bool delivered = false;
  std::vector<KeyEvent> events;
  auto deliver = [&](std::vector<KeyEvent>& from) {
    if (tooSmall_) RefuseKeys(from);
    if (console_ && !from.empty()) AddConsoleState(from);
    for (const KeyEvent& e : from) sink.OnKeyEvent(e);
    delivered |= !from.empty();
    from.clear();
  };
  // Keys read while AwaitShown waited come first.
  deliver(held_);
  if (delivered) return;
  if (inputClosed_) InputClosed(sink);
  // Nothing shown yet: the terminal is asked now.
  if (query_ == Query::Owed) {
    std::string ask;
    AskIfOwed(ask);
    Write(ask);
  }

  for (bool first = true;; first = false) {
    OnSignals();
    if (noticeToSay_ && mayBlock) {
      noticeToSay_ = false;
      if (tooSmall_ && options_.sayNotice)
        options_.sayNotice(TooSmallMessage(smallCols_, smallRows_));
    }
    delivered |= PollConsole(sink);
    int64_t now = NowMs();
    const int64_t pending = decoder_.PendingDeadline();
    if (pending >= 0 && pending <= now) {
      decoder_.Expire(events);
      deliver(events);
    }
    if (delivered) return;
    if (!first && deadlineMs >= 0 && now >= deadlineMs) return;

    // Sleep until the earliest of: the caller's deadline, the decoder's
    // escape timeout, the next console state reading.
    int64_t wake = deadlineMs;
    auto earliest = [&wake](int64_t t) {
      if (t >= 0 && (wake < 0 || t < wake)) wake = t;
    };
    earliest(decoder_.PendingDeadline());
    if (console_ && options_.consolePollMs > 0)
      earliest(now + options_.consolePollMs);
    const int timeout =
        wake < 0
            ? -1
            : static_cast<int>(std::clamp<int64_t>(wake - now, 0, 1 << 30));

    pollfd fds[2] = {{options_.inFd, POLLIN, 0}, {tty::WakeFd(), POLLIN, 0}};
    const int r = poll(fds, tty::WakeFd() >= 0 ? 2 : 1, timeout);
    if (r < 0 && errno != EINTR) InputClosed(sink);
    if (r > 0) {
      if (fds[0].revents & POLLIN) {
        ReadInput(events);
        deliver(events);
      } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        inputClosed_ = true;
      }
      if (inputClosed_) InputClosed(sink);
    }
    now = NowMs();
    if (delivered) {
      // Whatever else the same wake-up brought (console state) goes too.
      PollConsole(sink);
      return;
    }
    if (deadlineMs >= 0 && now >= deadlineMs) {
      OnSignals();
      return;
    }
  }
}

}  // namespace kq
