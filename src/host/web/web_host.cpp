#include "host/web/web_host.h"

#include <string>

namespace kq::web {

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

void WebHost::PageSpeech::Speak(const std::vector<std::string>& utterances) {
  for (const std::string& u : utterances) AppendUtterance(u, out);
}

void WebHost::Flush() {
  if (changed_) {
    // The screen before the other commands: an utterance comes with the
    // screen it speaks of.
    std::string screen;
    encoder_.Encode(latest_, screen);
    out_.insert(0, screen);
    changed_ = false;
  }
  if (out_.empty()) return;
  channel_.Send(out_);
  out_.clear();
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
    idleEnded_ = true;
    throw ProgramEnd{kConnectionLostExitCode};
  }
  if (now >= noticeAt && !idleNoticeGiven_) {
    idleNoticeGiven_ = true;
    const int64_t minutes = (idleMs_ - kIdleNoticeMs) / 60000;
    AppendUtterance("Nothing typed for " + std::to_string(minutes) +
                        (minutes == 1 ? " minute" : " minutes") +
                        ": this session ends in one minute. Press a key to "
                        "keep it.",
                    out_);
    Flush();
  }
  return idleNoticeGiven_ ? endAt : noticeAt;
}

void WebHost::Wait(int64_t deadlineMs, KeySink& sink) {
  // The program's look for a waiting key (a deadline of now) sends
  // nothing: what it draws goes out in one message when it next waits.
  if (deadlineMs < 0 || deadlineMs > NowMs()) Flush();
  for (bool first = true;; first = false) {
    if (!incoming_.empty()) {
      // Any message is the student still there.
      lastHeardMs_ = NowMs();
      idleNoticeGiven_ = false;
      bool delivered = false;
      for (const std::string& message : incoming_) {
        const std::optional<BrowserKey> key = ParseKeyMessage(message);
        if (!key) {
          ++badMessages_;
          continue;
        }
        if (const std::optional<KeyEvent> event = keys_.Map(*key)) {
          sink.OnKeyEvent(*event);
          delivered = true;
        }
      }
      incoming_.clear();
      if (delivered) return;
    }
    if (channel_.Closed()) throw ProgramEnd{kConnectionLostExitCode};
    const int64_t idleAt = CheckIdle();
    if (!first && deadlineMs >= 0 && NowMs() >= deadlineMs) return;
    int64_t wake = deadlineMs;
    if (idleAt >= 0 && (wake < 0 || idleAt < wake)) wake = idleAt;
    const int64_t until = wake < 0 ? -1 : wake + startMs_;
    channel_.Receive(until, incoming_);
    if (incoming_.empty() && !channel_.Closed() && deadlineMs >= 0 &&
        NowMs() >= deadlineMs)
      return;
  }
}

}  // namespace kq::web
