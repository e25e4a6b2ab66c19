// keyquill: the student program of the Keyquill keyboarding tutor.
//
// Command-line handling that belongs to the Linux program rather than to
// the tutor itself (--help, --version, --speech-pause, --escape-delay) is
// done here; the tutor's own options ("/NT", "/COLOR", ...) are passed on
// untouched.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/audio/speaker_tones.h"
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
  for (const std::string& line : kq::UsageLines()) std::printf("%s\n", line.c_str());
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> params;
  bool sound = true;
  int speechPause = kq::kDefaultSpeechWordPauseMs;
  int escapeDelay = kq::InputDecoder::kEscapeTimeoutMs;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (IsHelpOption(arg)) {
      PrintUsage();
      return 0;
    }
    if (arg == "--version") {
      std::printf("Keyquill, Student Program\nDemo Version %s\n", KEYQUILL_VERSION);
      return 0;
    }
    if (arg == "--no-sound") {
      sound = false;
      continue;
    }
    if (arg.starts_with("--speech-pause=")) {
      if (!ParseMs(arg.substr(15), 1000, speechPause)) {
        std::fprintf(stderr, "keyquill: --speech-pause takes 0 to 1000 milliseconds\n");
        return kBadOptionExitCode;
      }
      continue;
    }
    if (arg.starts_with("--escape-delay=")) {
      if (!ParseMs(arg.substr(15), 5000, escapeDelay)) {
        std::fprintf(stderr, "keyquill: --escape-delay takes 0 to 5000 milliseconds\n");
        return kBadOptionExitCode;
      }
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
  kq::SpeechWordPauseMs = speechPause;
  int code = kq::RunKeyquill(host, params);
  host.Stop();
  return code;
}
