// Speech through speech-dispatcher (libspeechd, loaded when this output is
// first opened), for a student with no screen reader in this terminal.
//
// Nothing in libspeechd times out, and a server that is stopped or stuck
// blocks its calls for good, so every call is made on the speech thread
// behind a queue the program never waits on; a call stuck for long gives
// the output up. Cutting short cancels only this program's own speech.
#pragma once

#include <memory>

#include "host/shared/speech_output.h"
#include "host/speech/speech_queue.h"

namespace kq {

class SpeechdOutput : public SpeechOutput {
 public:
  // How long Open waits for the server to answer.
  static constexpr int kOpenWaitMs = 50;

  // Connects to the server at speech-dispatcher's usual address
  // (SPEECHD_ADDRESS, else the user's runtime folder), without starting
  // one. Null when the library is missing or no server answers in time.
  static std::unique_ptr<SpeechdOutput> Open(int waitMs = kOpenWaitMs);

  ~SpeechdOutput() override;
  void Speak(const std::vector<std::string>& utterances) override;
  // False while the server is gone; it is looked for again every few
  // seconds.
  bool Reachable() const override;
  // Lets what is queued go to the server, waiting briefly. Safe to call
  // twice.
  void Close();
  // Whether the output was given up (its server stuck or gone).
  bool Lost() const { return queue_->Lost(); }

 private:
  explicit SpeechdOutput(std::unique_ptr<SpeechQueue> queue);
  std::unique_ptr<SpeechQueue> queue_;
  bool closed_ = false;
};

}  // namespace kq
