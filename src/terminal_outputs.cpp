#include "terminal_outputs.h"

#include <cstdio>
#include <string>

#include <unistd.h>

#include "host/speech/fenrir_start.h"
#include "host/speech/orca_session.h"
#include "host/terminal/linux_console.h"

namespace kq {
namespace {

// How long a row of words stays for Orca 43 over VTE, measured with it (see
// doc/speech.md): Orca looks for the cursor at the row's end only when it gets
// to the insertion, which takes it longer while it is busy.
constexpr int kOrcaSpeechPauseMs = 100;

SpeechMode ToSpeechMode(SpeechChoice choice) {
  switch (choice) {
    case SpeechChoice::Screen:
      return SpeechMode::Screen;
    case SpeechChoice::Fenrir:
      return SpeechMode::Fenrir;
    case SpeechChoice::Speechd:
      return SpeechMode::Speechd;
    case SpeechChoice::Orca:
      return SpeechMode::Orca;
    case SpeechChoice::Auto:
      break;
  }
  return SpeechMode::Auto;
}

// Orca reads the terminal itself: the speech line, in its profile.
void UseOrcaProfile(const LinuxOptions& choices, Presentation& presentation) {
  presentation.stillScreens = true;
  presentation.nameShownAsTyped = true;
  presentation.speechLineWholeRows = true;
  if (!choices.speechPauseGiven)
    presentation.speechWordPauseMs = kOrcaSpeechPauseMs;
}

}  // namespace

TerminalOutputs::TerminalOutputs(const LinuxOptions& choices,
                                 Presentation& presentation)
    : choices_(choices), presentation_(presentation) {
  presentation_ = {.speechWordPauseMs = choices.speechPauseMs,
                   .stillScreens = choices.still};
  // Asked for by name, Orca's profile needs no look.
  if (choices.speech == SpeechChoice::Orca)
    UseOrcaProfile(choices, presentation_);
}

void TerminalOutputs::OpenBraille() {
  if (choices_.braille != BrailleChoice::On) return;
  std::string why;
  braille_ = BrailleOutput::Open(why);
  if (!braille_)
    std::fprintf(stderr, "keyquill: no braille: %s\n", why.c_str());
}

SpeechHost::Found TerminalOutputs::Find() {
  // `auto` loads libbrlapi only where a BRLTTY may serve this machine.
  if (choices_.braille == BrailleChoice::Auto &&
      BrailleOutput::ServerMayAnswer()) {
    std::string why;
    braille_ = BrailleOutput::Open(why);
  }
  const SpeechChoice choice = choices_.speech;
  FenrirStart start;
  start.mode = ToSpeechMode(choice);
  start.parent = getppid();
  start.virtualConsole = IsLinuxConsole(STDIN_FILENO);
  FenrirStarted started = StartFenrir(start);
  fenrir_ = std::move(started.output);
  const bool orca = choice == SpeechChoice::Orca ||
                    (choice == SpeechChoice::Auto && !fenrir_ &&
                     OrcaReadsSession("/proc", getuid(), OwnDesktopSession()));
  if (orca) UseOrcaProfile(choices_, presentation_);
  // A Fenrir that reads the screen hears a moving screen as noise, and
  // reads every changed row whole.
  const bool fenrirReads = started.readsScreen && !orca;
  if (fenrirReads) UseFenrirScreenProfile(presentation_);
  if (choice == SpeechChoice::Speechd) speechd_ = SpeechdOutput::Open();
  speech_ =
      fenrir_ ? static_cast<SpeechOutput*>(fenrir_.get()) : speechd_.get();
  // Spoken elsewhere, the words need no time on the screen; they get it
  // back while the output is gone.
  screenPauseMs_ = presentation_.speechWordPauseMs;
  if (speech_) presentation_.speechWordPauseMs = 0;
  return {.outputs = {speech_, braille_.get()},
          .wordsOverRow = orca,
          .rowOneBlankAfter = fenrirReads};
}

void TerminalOutputs::SpeechLineMoved(bool onScreen) {
  presentation_.speechWordPauseMs = onScreen ? screenPauseMs_ : 0;
}

void TerminalOutputs::SayNotice(std::string_view text) {
  if (speech_) speech_->Speak({std::string(text)});
  if (braille_) braille_->Speak({std::string(text)});
}

void TerminalOutputs::Close() {
  speech_ = nullptr;
  if (fenrir_) fenrir_->Close();
  if (speechd_) speechd_->Close();
  if (braille_) braille_->Close();
  fenrir_.reset();
  speechd_.reset();
  braille_.reset();
}

}  // namespace kq
