// How a terminal run takes Fenrir's remote socket at start, and whether a
// Fenrir reads the screen instead.
//
// A Fenrir that starts this program as its first command makes its socket
// a moment after it: the program waits for it when Fenrir is asked for by
// name, or when a Fenrir among its ancestors has the socket in its
// settings; a start with no Fenrir waits for nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

#include "host/speech/fenrir_output.h"
#include "host/speech/fenrir_process.h"
#include "host/speech/speech_mode.h"

namespace kq {

struct FenrirStart {
  SpeechMode mode = SpeechMode::Auto;
  pid_t parent = 0;  // the program's parent, where the ancestors start
  bool virtualConsole = false;
  std::string procRoot = "/proc";
  std::string lockDir = FenrirLockDir();
  // How long the socket is waited for, where it is, and how often looked.
  int waitMs = 1000;
  int stepMs = 25;
};

struct FenrirStarted {
  std::unique_ptr<FenrirOutput> output;  // null: no socket answered
  // A Fenrir reads this terminal's screen (the output is null): the
  // screen's speech line is what it hears.
  bool readsScreen = false;
};

// Whether the start waits for a socket that is not there yet.
bool WaitsForFenrirSocket(SpeechMode mode,
                          const std::optional<FenrirReader>& ancestor);

// The socket in auto and fenrir mode, waited for by the rule above; in
// screen mode only whether a Fenrir reads the screen. Other modes get
// nothing.
FenrirStarted StartFenrir(const FenrirStart& start);

}  // namespace kq
