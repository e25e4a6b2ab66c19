// keyquill: the student program of the Keyquill keyboarding tutor.
//
// The options that belong to the Linux program rather than to the tutor
// itself (options/linux_options.h) are read here; the tutor's own options
// ("/NT", "/COLOR", ...) are passed on untouched.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include <csignal>

#include <unistd.h>

#include "host/terminal/terminal_host.h"
#include "options/linux_options.h"
#include "shell/program.h"
#include "state/presentation.h"
#include "terminal_run.h"

namespace {

// As a shell says of a command it cannot find.
constexpr int kNoServerExitCode = 127;

// The server's program: beside this one (in a build tree), else where
// it is installed, in a folder of its own from this one's.
constexpr std::string_view kServeProgramName = "keyquill-serve";
constexpr std::string_view kInstalledServeFolder = KEYQUILL_SERVE_FROM_BIN;

// --serve: the server's own program takes over this process with the
// same command line; returns only when it cannot be started.
int StartServer(char** argv) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string folder = n > 0 ? std::string(self, static_cast<size_t>(n)) : "";
  folder.resize(folder.rfind('/') + 1);
  const std::string candidates[] = {folder + std::string(kServeProgramName),
                                    folder +
                                        std::string(kInstalledServeFolder) +
                                        "/" + std::string(kServeProgramName)};
  for (const std::string& path : candidates) {
    argv[0] = const_cast<char*>(path.c_str());
    execv(path.c_str(), argv);
  }
  std::fprintf(stderr, "keyquill: --serve needs %s or %s: %s\n",
               candidates[0].c_str(), candidates[1].c_str(),
               std::strerror(errno));
  return kNoServerExitCode;
}

}  // namespace

int main(int argc, char** argv) {
  kq::OptionsContext context;
  context.tutorUsage = kq::UsageLines();
  context.speechPauseMs = kq::kDefaultSpeechWordPauseMs;
  context.escapeDelayMs = kq::InputDecoder::kEscapeTimeoutMs;
  // The socket may go at any moment: a write to it must not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  std::variant<kq::LinuxOptions, kq::OptionsExit> parsed =
      kq::ParseLinuxOptions(std::vector<std::string>(argv + 1, argv + argc),
                            context);
  if (const auto* exit = std::get_if<kq::OptionsExit>(&parsed)) {
    std::fputs(exit->text.c_str(), exit->code == 0 ? stdout : stderr);
    return exit->code;
  }
  const kq::LinuxOptions& choices = std::get<kq::LinuxOptions>(parsed);
  if (choices.serve) return StartServer(argv);
  return kq::RunTerminal(choices);
}
