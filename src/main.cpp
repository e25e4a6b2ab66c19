// keyquill: the student program of the Keyquill keyboarding tutor.
//
// Command-line handling that belongs to the Linux program rather than to
// the tutor itself (--help, --version, --speech-pause, --speech,
// --escape-delay) is done here; the tutor's own options ("/NT", "/COLOR",
// ...) are passed on untouched.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

#include "host/audio/speaker_tones.h"
#include "host/speech/fenrir_output.h"
#include "host/speech/fenrir_socket.h"
#include "host/speech/speech_host.h"
#include "host/speech/speechd_output.h"
#include "host/terminal/linux_console.h"
#include "host/terminal/terminal_host.h"
#include "screen/speech_line.h"
#include "shell/program.h"

namespace {

constexpr int kNotATerminalExitCode = 3;
constexpr int kBadOptionExitCode = 64;

bool IsHelpOption(std::string_view arg) {
  return arg == "/?" || arg == "--help" || arg == "-h";
}

// "/?", "-h" and "--help" all print the tutor's own usage text; the Linux
// options are described in the manual page.
void PrintUsage() {
  for (const std::string& line : kq::UsageLines())
    std::printf("%s\n", line.c_str());
}

// Parses a whole number of milliseconds between 0 and `max`.
bool ParseMs(std::string_view text, int max, int& ms) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > max) return false;
  ms = value;
  return true;
}

// How long --speech=fenrir looks for the socket before it uses the screen.
constexpr int kFenrirWaitStepMs = 50;
constexpr int kFenrirWaitTries = 20;

// The speech output the mode asks for; null for the speech line on the
// screen (also when the asked-for output cannot be had).
std::unique_ptr<kq::FenrirOutput> OpenFenrir() {
  kq::FenrirSocketSearch search;
  search.socketDir = kq::FenrirSocketDir();
  search.startPid = getppid();
  search.virtualConsole = kq::IsLinuxConsole(STDIN_FILENO);
  return kq::FenrirOutput::Open(kq::FenrirSocketCandidates(search));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> params;
  bool sound = true;
  int speechPause = kq::kDefaultSpeechWordPauseMs;
  int escapeDelay = kq::InputDecoder::kEscapeTimeoutMs;
  kq::SpeechMode speechMode = kq::SpeechMode::Auto;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (IsHelpOption(arg)) {
      PrintUsage();
      return 0;
    }
    if (arg == "--version") {
      std::printf("Keyquill, Student Program\nDemo Version %s\n",
                  KEYQUILL_VERSION);
      return 0;
    }
    if (arg == "--no-sound") {
      sound = false;
      continue;
    }
    if (arg.starts_with("--speech-pause=")) {
      if (!ParseMs(arg.substr(15), 1000, speechPause)) {
        std::fprintf(stderr,
                     "keyquill: --speech-pause takes 0 to 1000 milliseconds\n");
        return kBadOptionExitCode;
      }
      continue;
    }
    if (arg.starts_with("--escape-delay=")) {
      if (!ParseMs(arg.substr(15), 5000, escapeDelay)) {
        std::fprintf(stderr,
                     "keyquill: --escape-delay takes 0 to 5000 milliseconds\n");
        return kBadOptionExitCode;
      }
      continue;
    }
    if (arg.starts_with("--speech=")) {
      std::optional<kq::SpeechMode> mode = kq::ParseSpeechMode(arg.substr(9));
      if (!mode) {
        std::fprintf(
            stderr,
            "keyquill: --speech takes auto, screen, fenrir or speechd\n");
        return kBadOptionExitCode;
      }
      speechMode = *mode;
      continue;
    }
    params.emplace_back(arg);
  }
  if (!kq::TerminalHost::StdioIsTerminal()) {
    std::fprintf(stderr,
                 "keyquill: standard input and output must be a terminal\n");
    return kNotATerminalExitCode;
  }

  kq::SpeakerTones tones(sound);
  kq::TerminalOptions options;
  options.tones = &tones;
  options.escapeDelayMs = escapeDelay;
  kq::TerminalHost host(options);
  std::string error;
  if (!host.Start(error)) {
    std::fprintf(stderr, "keyquill: %s\n", error.c_str());
    return kNotATerminalExitCode;
  }
  std::unique_ptr<kq::FenrirOutput> fenrir;
  if (speechMode == kq::SpeechMode::Auto ||
      speechMode == kq::SpeechMode::Fenrir)
    fenrir = OpenFenrir();
  // Asked for by name, Fenrir gets a moment: one that has only just started
  // this program (as its first command) makes its socket a little later.
  if (speechMode == kq::SpeechMode::Fenrir) {
    for (int tries = 0; !fenrir && tries < kFenrirWaitTries; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kFenrirWaitStepMs));
      fenrir = OpenFenrir();
    }
  }
  std::unique_ptr<kq::SpeechdOutput> speechd;
  if (speechMode == kq::SpeechMode::Speechd)
    speechd = kq::SpeechdOutput::Open();
  kq::SpeechOutput* output =
      fenrir ? static_cast<kq::SpeechOutput*>(fenrir.get()) : speechd.get();
  // Spoken elsewhere, the words need no time on the screen.
  kq::SpeechWordPauseMs = output ? 0 : speechPause;
  kq::SpeechHost speechHost(host, output);
  int code = kq::RunKeyquill(speechHost, params);
  speechHost.FlushSpeech();
  host.Stop();
  if (fenrir) fenrir->Close();
  if (speechd) speechd->Close();
  return code;
}
