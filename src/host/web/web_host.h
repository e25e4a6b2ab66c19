// The host for one student's run in a web browser, over the connection
// the page opened: the screen as changed cells and the cursor, the tones
// with their times, the utterances of the heard stream (as a speech
// output, behind the speech host, the same as Fenrir's), and the keys the
// page reports, as the kitty keyboard protocol would give them. What the
// program does between two waits goes to the page in one message when it
// next waits.
//
// Besides its keys, the page sends "h" every few seconds, a heartbeat the
// host answers at once (so that the page hears of a dropped connection
// within seconds), "t" and text typed on a touch keyboard (typed_text.h),
// and, first of all, "o" and its settings (PageSettings).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/shared/speech_output.h"
#include "host/web/browser_keys.h"
#include "host/web/message_channel.h"
#include "host/web/screen_encoder.h"
#include "host_interface/host.h"

namespace kq::web {

// What the page asks for before the run starts: "o" and its words,
// comma-separated: "still" for screens drawn still (as --still), "mono"
// for the monochrome colour scheme (as /MONO); "ostill,mono" asks for both.
struct PageSettings {
  bool still = false;
  bool mono = false;
};

class WebHost : public Host {
 public:
  // Exit code of the program when the page has gone.
  static constexpr int kConnectionLostExitCode = 1;

  explicit WebHost(MessageChannel& channel);

  // Sends what is still to go and the program's end with its exit code.
  void End(int exitCode);

  // Waits up to `waitMs` for the page's first message and reads its
  // settings from it when it is a settings message (the page sends them
  // as soon as its session opens); any other message is kept for the run.
  PageSettings TakeSettings(int64_t waitMs);

  // A page that has sent heartbeats and then nothing for this long is
  // gone (its network dropped without a close): the run ends as when the
  // connection closes. Long enough for a hidden tab whose timers the
  // browser slows to one a minute.
  static constexpr int64_t kPageSilentMs = 150000;
  // The same announcement again this soon, with no key between, is a
  // screen said twice: sent once.
  static constexpr int64_t kRepeatWindowMs = 1000;
  // A key that brings back a screen shown before (a menu after its help
  // page, a list after a lesson's instructions), changing at least this
  // many cells and saying nothing, says again what was said with that
  // screen: a screen reader in a terminal would read it from the screen,
  // but the page's screen is hidden from the reader.
  static constexpr int kScreenBackCells = 160;
  static constexpr size_t kScreensKept = 8;

  // Ends the run (ProgramEnd{kConnectionLostExitCode} from Wait) when the
  // page has sent nothing for `idleMs` (0: never), with a spoken notice a
  // minute before. The program knows nothing of it: to the program the
  // page has gone.
  void SetIdleLimit(int64_t idleMs) { idleMs_ = idleMs; }
  bool IdleEnded() const { return idleEnded_; }
  static constexpr int64_t kIdleNoticeMs = 60000;
  // Messages the page never sends, ignored.
  uint64_t BadMessages() const { return badMessages_; }
  // The program's keyboard holds as many keys as in a terminal and refuses
  // one more with the bell, which goes to the page once a message. A page
  // far past that, with this many keys refused, is a runaway client: the
  // run ends as when the page has gone, and Flooded() says why.
  static constexpr uint64_t kMaxRefusedKeys = 65536;
  bool Flooded() const { return refusedKeys_ >= kMaxRefusedKeys; }

  // ---- Host.
  int64_t NowMs() override { return channel_.NowMs() - startMs_; }
  void Present(const VideoState& video) override;
  // Throws ProgramEnd{kConnectionLostExitCode} when the page has gone.
  void Wait(int64_t deadlineMs, KeySink& sink) override;
  // The page says nothing of what it has drawn.
  void AwaitShown(int64_t) override {}
  void StartTone(unsigned hz) override;
  void StopTone() override;
  void StartTimedTone(unsigned hz, int ms) override;
  void Bell() override;
  DisplayKind Display() override { return DisplayKind::Colour; }
  // Before the screen is taken there is no page to write to: dropped.
  void PlainOutput(std::string_view) override {}
  bool BreakCheck() override { return breakCheck_; }
  void SetBreakCheck(bool on) override { breakCheck_ = on; }

  // The speech output to put behind the speech host: each utterance goes
  // with the next message. The page has nothing following the cursor, so
  // every highlighted item is spoken. An utterance that is only the
  // character of one of the last keys pressed is sent as an echo, which
  // the page may leave to the student's screen reader.
  SpeechOutput& Speech() { return speech_; }

 private:
  struct PageSpeech : SpeechOutput {
    explicit PageSpeech(WebHost& owner) : host(owner) {}
    void Speak(const std::vector<std::string>& utterances) override {
      host.Speak(utterances);
    }
    WebHost& host;
  };

  void Speak(const std::vector<std::string>& utterances);
  void Flush();
  // Hands the page's messages to `sink`; whether a key event went.
  bool Deliver(KeySink& sink);
  bool IsEcho(const std::string& utterance);
  // Remembers what was said with the screen about to go, or says it
  // again when a key brought that screen back silently.
  void SayScreenAgain();
  // The idle notice or end when due; when the next one is, on the host's
  // clock (-1 for none).
  int64_t CheckIdle();

  MessageChannel& channel_;
  int64_t startMs_;
  ScreenEncoder encoder_;
  BrowserKeyMapper keys_;
  VideoState latest_;
  bool changed_ = false;
  bool toneOn_ = false;
  bool breakCheck_ = false;
  std::string out_;  // commands not yet sent
  PageSpeech speech_{*this};
  std::vector<std::string> incoming_;
  uint64_t badMessages_ = 0;
  bool delivering_ = false;  // a bell now is a key refused
  bool refusalBellQueued_ = false;
  uint64_t refusedKeys_ = 0;
  int64_t idleMs_ = 0;
  int64_t lastHeardMs_ = 0;       // the last key event
  int64_t lastMessageMs_ = 0;     // the last message of any kind
  bool heartbeats_ = false;       // the page has sent one
  std::string typed_;             // characters of the last keys pressed
  std::vector<std::string> lastSpoken_;
  int64_t lastSpokenMs_ = 0;
  bool pressSinceSpoken_ = false;
  std::vector<std::string> saidNow_;   // utterances of the message to go
  bool pressSinceFlush_ = false;
  std::array<std::array<Cell, kScreenCols>, kScreenRows> sentCells_{};
  struct ScreenSaid {
    size_t screen;  // hash of the cells
    std::vector<std::string> said;
  };
  std::deque<ScreenSaid> screensSaid_;
  bool idleNoticeGiven_ = false;
  bool idleEnded_ = false;
};

}  // namespace kq::web
