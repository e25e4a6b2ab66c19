// Speech through the student's own Fenrir screen reader, over its remote
// control socket: while the program runs, Fenrir's reading of screen
// changes is off and the program sends it the heard stream as utterances,
// which Fenrir speaks with the student's voice, rate and punctuation
// settings. Each message interrupts what Fenrir was saying, so the
// utterances made between two waits go in one message, a line break
// (which Fenrir reads as a pause) between them. Fenrir follows the cursor
// itself, so of a pick list's highlighted items only the first after the
// list is drawn is sent.
//
// Fenrir's settings come back on every way out: a small guardian process,
// started when the output opens, waits on a pipe from the program and
// sends "setting reset" when the pipe closes, which happens however the
// program ends, SIGKILL and crashes included. Other copies of the program
// may be using the same socket (see fenrir_users.h): the guardian of the
// last of them to end sends it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "host/shared/speech_output.h"
#include "host/speech/fenrir_users.h"
#include "host/speech/speech_queue.h"

namespace kq {

class FenrirOutput : public SpeechOutput {
 public:
  static constexpr const char* kReadingOff =
      "setting set speech#autoReadIncoming=False";
  static constexpr const char* kReset = "setting reset";
  // Fenrir reads at most 8129 bytes of a message.
  static constexpr size_t kMaxMessageBytes = 8000;

  // Turns Fenrir's reading off through the first of `sockets` that takes
  // the message (from a listener running as root or as this user), then
  // starts the guardian and the speech thread. Null when none does. The
  // socket's users meet in `lockDir` (none: this copy counts as the only
  // one).
  static std::unique_ptr<FenrirOutput> Open(
      const std::vector<std::string>& sockets,
      const std::string& lockDir = FenrirLockDir());

  ~FenrirOutput() override;
  void Speak(const std::vector<std::string>& utterances) override;
  bool SpeaksHighlight(bool afterDraw) const override;
  // False while the socket is gone; it is tried again every second or so,
  // and Fenrir's reading is turned off again when it is back.
  bool Reachable() const override;
  // Sends what is still queued (waiting briefly), then gives Fenrir its
  // settings back when no other copy uses the socket, and waits for the
  // guardian to have done so. Safe to call twice.
  void Close();

  const std::string& SocketPath() const { return path_; }

  // "command say " and the utterances, one a line, cut to fit a message.
  static std::string SayMessage(const std::vector<std::string>& utterances);

 private:
  FenrirOutput(std::string path, int guardianPipe, pid_t guardian);

  std::string path_;
  int guardianPipe_;
  pid_t guardian_;
  std::unique_ptr<SpeechQueue> queue_;
  bool closed_ = false;
};

}  // namespace kq
