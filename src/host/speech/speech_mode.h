// Where the heard stream is spoken when it is not left to a screen reader
// that reads the terminal.
#pragma once

namespace kq {

enum class SpeechMode {
  Auto,     // Fenrir's socket when there is one, else Orca when it runs, else
            // Screen
  Screen,   // the speech line on row 1, for a screen reader that reads it
  Fenrir,   // the Fenrir screen reader's remote control socket
  Speechd,  // speech-dispatcher
  Orca,     // the speech line, written the way the Orca screen reader reads it
};

}  // namespace kq
