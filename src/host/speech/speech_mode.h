// Where the heard stream is spoken when it is not left to a screen reader
// that reads the terminal.
#pragma once

namespace kq {

enum class SpeechMode {
  Auto,  // the student's screen reader's socket when there is one, else Screen
  Screen,   // the speech line on row 1, for a screen reader that reads it
  Fenrir,   // the Fenrir screen reader's remote control socket
  Speechd,  // speech-dispatcher
};

}  // namespace kq
