// Where the heard stream is spoken when it is not left to a screen reader
// that reads the terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kq {

enum class SpeechMode {
  Auto,  // the student's screen reader's socket when there is one, else Screen
  Screen,   // the speech line on row 1, for a screen reader that reads it
  Fenrir,   // the Fenrir screen reader's remote control socket
  Speechd,  // speech-dispatcher
};

class SpeechOutput {
 public:
  virtual ~SpeechOutput() = default;
  // The utterances made since the program last waited, in order. Whatever
  // this output is still saying is cut short by them. Never blocks.
  virtual void Speak(const std::vector<std::string>& utterances) = 0;
  // Whether a pick list's highlighted item (see Host::Highlighted) is to
  // be spoken as an utterance of its own.
  virtual bool SpeaksHighlight(bool afterDraw) const {
    (void)afterDraw;
    return true;
  }
};

}  // namespace kq
