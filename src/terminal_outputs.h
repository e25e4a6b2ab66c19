// The terminal run's speech and braille outputs, and the presentation the
// student's screen reader asks for. The look for a screen reader (a Fenrir
// among the ancestors and its socket, an Orca in this desktop session, a
// BRLTTY) and the outputs are left until the speech host first needs them:
// after the first screen is shown, before the first word is said, so that
// the look (and a wait for Fenrir's socket) never holds up the first
// screen. Only braille asked for by name is opened before the screen is
// taken.
#pragma once

#include <memory>
#include <string_view>

#include "host/braille/braille_output.h"
#include "host/speech/fenrir_output.h"
#include "host/speech/speech_host.h"
#include "host/speech/speechd_output.h"
#include "options/linux_options.h"
#include "state/presentation.h"

namespace kq {

class TerminalOutputs {
 public:
  // `presentation` is the run's: set from the command line now, and
  // settled by Find for the screen reader found.
  TerminalOutputs(const LinuxOptions& choices, Presentation& presentation);
  ~TerminalOutputs() { Close(); }
  TerminalOutputs(const TerminalOutputs&) = delete;
  TerminalOutputs& operator=(const TerminalOutputs&) = delete;

  // The braille display asked for by name; why it cannot be had goes to
  // standard error, before the screen is taken, so that it is still there
  // after the program ends.
  void OpenBraille();

  // Looks for the screen reader and opens the speech output, and the
  // braille display where a BRLTTY may serve this machine: what the speech
  // host is to use.
  SpeechHost::Found Find();

  // Where speech goes to an output, that output says `text` too (the
  // terminal's size notice), and the braille display shows it.
  void SayNotice(std::string_view text);

  // The speech output went (`onScreen`: the speech line is on the screen
  // meanwhile) or came back: the words' pause on the screen with it.
  void SpeechLineMoved(bool onScreen);

  // Gives the readers their settings back.
  void Close();

 private:
  const LinuxOptions& choices_;
  Presentation& presentation_;
  std::unique_ptr<BrailleOutput> braille_;
  std::unique_ptr<FenrirOutput> fenrir_;
  std::unique_ptr<SpeechdOutput> speechd_;
  SpeechOutput* speech_ = nullptr;  // fenrir_ or speechd_, if either
  int screenPauseMs_ = 0;  // the words' pause when they are on the screen
};

}  // namespace kq
