// The host for one student's run in a web browser, over the connection
// the page opened: the screen as changed cells and the cursor, the tones
// with their times, the utterances of the heard stream (as a speech
// output, behind the speech host, the same as Fenrir's), and the keys the
// page reports, as the kitty keyboard protocol would give them. What the
// program does between two waits goes to the page in one message when it
// next waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/shared/speech_output.h"
#include "host/web/browser_keys.h"
#include "host/web/message_channel.h"
#include "host/web/screen_encoder.h"
#include "host_interface/host.h"

namespace kq::web {

class WebHost : public Host {
 public:
  // Exit code of the program when the page has gone.
  static constexpr int kConnectionLostExitCode = 1;

  explicit WebHost(MessageChannel& channel);

  // Sends what is still to go and the program's end with its exit code.
  void End(int exitCode);

  // Ends the run (ProgramEnd{kConnectionLostExitCode} from Wait) when the
  // page has sent nothing for `idleMs` (0: never), with a spoken notice a
  // minute before. The program knows nothing of it: to the program the
  // page has gone.
  void SetIdleLimit(int64_t idleMs) { idleMs_ = idleMs; }
  bool IdleEnded() const { return idleEnded_; }
  static constexpr int64_t kIdleNoticeMs = 60000;
  // Messages that were not key events the page sends, ignored.
  uint64_t BadMessages() const { return badMessages_; }

  // ---- Host.
  int64_t NowMs() override { return channel_.NowMs() - startMs_; }
  void Present(const VideoState& video) override;
  // Throws ProgramEnd{kConnectionLostExitCode} when the page has gone.
  void Wait(int64_t deadlineMs, KeySink& sink) override;
  void StartTone(unsigned hz) override;
  void StopTone() override;
  void StartTimedTone(unsigned hz, int ms) override;
  void Bell() override { out_ += kBell; }
  DisplayKind Display() override { return DisplayKind::Colour; }
  // Before the screen is taken there is no page to write to: dropped.
  void PlainOutput(std::string_view) override {}
  bool BreakCheck() override { return breakCheck_; }
  void SetBreakCheck(bool on) override { breakCheck_ = on; }

  // The speech output to put behind the speech host: each utterance goes
  // with the next message. The page has nothing following the cursor, so
  // every highlighted item is spoken.
  SpeechOutput& Speech() { return speech_; }

 private:
  struct PageSpeech : SpeechOutput {
    explicit PageSpeech(std::string& commands) : out(commands) {}
    void Speak(const std::vector<std::string>& utterances) override;
    std::string& out;
  };

  void Flush();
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
  PageSpeech speech_{out_};
  std::vector<std::string> incoming_;
  uint64_t badMessages_ = 0;
  int64_t idleMs_ = 0;
  int64_t lastHeardMs_ = 0;
  bool idleNoticeGiven_ = false;
  bool idleEnded_ = false;
};

}  // namespace kq::web
