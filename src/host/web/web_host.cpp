#include "host/web/web_host.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

#include "host/web/typed_text.h"

namespace kq::web {

// startMs_ is the zero of the host's clock, and lastHeardMs_ starts at 0, so idle time counts from
// construction until the first message.
WebHost::WebHost(MessageChannel& channel)
    : channel_(channel), startMs_(channel.NowMs()) {}

void WebHost::Present(const VideoState& video) {
  // Encoded when the message goes: several screens between two waits
  // cost only their last one.
  latest_ = video;
  changed_ = true;
}

void WebHost::StartTone(unsigned hz) {
  AppendToneStart(hz, NowMs(), out_);
  toneOn_ = true;
}

// The page plays a tone from its start to its stop in the host's time, so a
// stop stamped `ms` ahead ends it there without the program waiting.
void WebHost::StartTimedTone(unsigned hz, int ms) {
  const int64_t now = NowMs();
  AppendToneStart(hz, now, out_);
  AppendToneStop(now + ms, out_);
  toneOn_ = false;
}

void WebHost::StopTone() {
  if (!toneOn_) return;
  AppendToneStop(NowMs(), out_);
  toneOn_ = false;
}

bool WebHost::IsEcho(const std::string& utterance) {
  if (utterance.empty()) return false;
  const auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  // Each key's character echoes once. Keys the program takes at once echo
  // as one utterance of their characters in the order typed ("RO").
  std::string left;
  size_t from = 0;
  for (const char c : utterance) {
    const size_t at = typed_.find(lower(c), from);
    if (at == std::string::npos) return false;
    left.append(typed_, from, at - from);
    from = at + 1;
  }
  typed_ = left + typed_.substr(from);
  return true;
}

void WebHost::Speak(const std::vector<std::string>& utterances) {
  const int64_t now = NowMs();
  if (!pressSinceSpoken_ && utterances == lastSpoken_ &&
      now - lastSpokenMs_ < kRepeatWindowMs)
    return;
  lastSpoken_ = utterances;
  lastSpokenMs_ = now;
  pressSinceSpoken_ = false;
  for (const std::string& u : utterances) {
    const bool echo = IsEcho(u);
    AppendUtterance(u, out_, echo ? kEchoUtterance : kUtterance);
    if (!echo) saidNow_.push_back(u);
  }
}

namespace {

size_t HashCells(const std::array<std::array<Cell, kScreenCols>, kScreenRows>& cells) {
  std::string bytes;
  bytes.reserve(kScreenCols * kScreenRows * 2);
  for (const auto& row : cells)
    for (const Cell& c : row) {
      bytes += static_cast<char>(c.ch);
      bytes += static_cast<char>(c.attr);
    }
  return std::hash<std::string>{}(bytes);
}

}  // namespace

void WebHost::SayScreenAgain() {
  const size_t screen = HashCells(latest_.cells);
  const auto kept = std::find_if(
      screensSaid_.begin(), screensSaid_.end(),
      [screen](const ScreenSaid& s) { return s.screen == screen; });
  if (!saidNow_.empty()) {
    if (kept != screensSaid_.end()) screensSaid_.erase(kept);
    screensSaid_.push_front({screen, saidNow_});
    if (screensSaid_.size() > kScreensKept) screensSaid_.pop_back();
    return;
  }
  if (!pressSinceFlush_ || kept == screensSaid_.end()) return;
  int changed = 0;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c)
      changed += !(latest_.cells[r][c].ch == sentCells_[r][c].ch &&
                   latest_.cells[r][c].attr == sentCells_[r][c].attr);
  if (changed < kScreenBackCells) return;
  for (const std::string& u : kept->said) AppendUtterance(u, out_);
}

void WebHost::Bell() {
  // Rung while a key is handed to the program, the bell is its keyboard
  // refusing the key; a flood of them needs only one a message.
  if (delivering_) {
    ++refusedKeys_;
    if (refusalBellQueued_) return;
    refusalBellQueued_ = true;
  }
  out_ += kBell;
}

void WebHost::Flush() {
  if (changed_) {
    SayScreenAgain();
    sentCells_ = latest_.cells;
    // The screen before the other commands: an utterance comes with the
    // screen it speaks of.
    std::string screen;
    encoder_.Encode(latest_, screen);
    out_.insert(0, screen);
    changed_ = false;
  }
  saidNow_.clear();
  pressSinceFlush_ = false;
  refusalBellQueued_ = false;
  if (out_.empty()) return;
  channel_.Send(out_);
  out_.clear();
}

PageSettings WebHost::TakeSettings(int64_t waitMs) {
  PageSettings settings;
  const int64_t until = channel_.NowMs() + waitMs;
  while (incoming_.empty() && !channel_.Closed() && channel_.NowMs() < until)
    channel_.Receive(until, incoming_);
  if (incoming_.empty() || incoming_.front().empty() ||
      incoming_.front()[0] != 'o')
    return settings;
  std::string_view words = incoming_.front();
  words.remove_prefix(1);
  while (!words.empty()) {
    const size_t comma = words.find(',');
    const std::string_view word = words.substr(0, comma);
    if (word == "still") settings.still = true;
    if (word == "mono") settings.mono = true;
    words.remove_prefix(comma == std::string_view::npos ? words.size()
                                                        : comma + 1);
  }
  incoming_.erase(incoming_.begin());
  return settings;
}

bool WebHost::Deliver(KeySink& sink) {
  const int64_t now = NowMs();
  lastMessageMs_ = now;
  bool delivered = false;
  bool student = false;
  bool pressed = false;
  const auto give = [&](const KeyEvent& event) {
    if (event.action == KeyAction::Press) {
      // The keys of this batch are the ones an echo may follow (a tone
      // may come, and its wait, between a key and its echo).
      if (!pressed) typed_.clear();
      pressed = true;
      pressSinceSpoken_ = pressSinceFlush_ = true;
      if (event.text)
        typed_ += static_cast<char>(
            std::tolower(static_cast<unsigned char>(event.text)));
    }
    delivering_ = true;
    sink.OnKeyEvent(event);
    delivering_ = false;
    delivered = true;
  };
  for (const std::string& message : incoming_) {
    if (message == "h") {
      // Answered at once, and not the student: the idle clock goes on.
      heartbeats_ = true;
      channel_.Send(std::string_view(&kHeartbeatAnswer, 1));
      continue;
    }
    student = true;
    if (const auto typed = ParseTextMessage(message)) {
      for (const KeyEvent& event : *typed) give(event);
      continue;
    }
    const std::optional<BrowserKey> key = ParseKeyMessage(message);
    if (!key) {
      ++badMessages_;
      continue;
    }
    if (const std::optional<KeyEvent> event = keys_.Map(*key)) give(*event);
  }
  incoming_.clear();
  if (Flooded()) throw ProgramEnd{kConnectionLostExitCode};
  if (student) {
    // Any message but the heartbeat is the student still there.
    lastHeardMs_ = now;
    idleNoticeGiven_ = false;
  }
  return delivered;
}

void WebHost::End(int exitCode) {
  AppendProgramEnd(exitCode, out_);
  Flush();
}

int64_t WebHost::CheckIdle() {
  if (idleMs_ <= 0) return -1;
  const int64_t now = NowMs();
  const int64_t noticeAt = lastHeardMs_ + idleMs_ - kIdleNoticeMs;
  const int64_t endAt = lastHeardMs_ + idleMs_;
  if (now >= endAt) {
    // Set before the throw: the exit code is the same as for a closed page, and IdleEnded() tells
    // the two apart.
    idleEnded_ = true;
    throw ProgramEnd{kConnectionLostExitCode};
  }
  if (now >= noticeAt && !idleNoticeGiven_) {
    idleNoticeGiven_ = true;
    // With a limit of 600000 ms the notice is due at 540000 and says 9 minutes.
    const int64_t minutes = (idleMs_ - kIdleNoticeMs) / 60000;
    AppendUtterance("Nothing typed for " + std::to_string(minutes) +
                        (minutes == 1 ? " minute" : " minutes") +
                        ": this session ends in one minute. Press a key to "
                        "keep it.",
                    out_);
    // Sent here because a Wait that only looks for a key has not flushed.
    Flush();
  }
  return idleNoticeGiven_ ? endAt : noticeAt;
}

void WebHost::Wait(int64_t deadlineMs, KeySink& sink) {
  // The program's look for a waiting key (a deadline of now) sends
  // nothing: what it draws goes out in one message when it next waits.
  if (deadlineMs < 0 || deadlineMs > NowMs()) Flush();
  for (bool first = true;; first = false) {
    if (!incoming_.empty() && Deliver(sink)) return;
    if (channel_.Closed()) throw ProgramEnd{kConnectionLostExitCode};
    if (heartbeats_ && NowMs() - lastMessageMs_ >= kPageSilentMs)
      throw ProgramEnd{kConnectionLostExitCode};
    const int64_t idleAt = CheckIdle();
    if (!first && deadlineMs >= 0 && NowMs() >= deadlineMs) return;
    int64_t wake = deadlineMs;
    if (idleAt >= 0 && (wake < 0 || idleAt < wake)) wake = idleAt;
    const int64_t silentAt = lastMessageMs_ + kPageSilentMs;
    if (heartbeats_ && (wake < 0 || silentAt < wake)) wake = silentAt;
    const int64_t until = wake < 0 ? -1 : wake + startMs_;
    channel_.Receive(until, incoming_);
    if (incoming_.empty() && !channel_.Closed() && deadlineMs >= 0 &&
        NowMs() >= deadlineMs)
      return;
  }
}

}  // namespace kq::web
