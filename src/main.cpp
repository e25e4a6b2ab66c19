// keyquill: the student program of the Keyquill keyboarding tutor.
//
// The options that belong to the Linux program rather than to the tutor
// itself (options/linux_options.h) are read here; the tutor's own options
// ("/NT", "/COLOR", ...) are passed on untouched.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "command_line/command_line.h"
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
  // The socket may go at any moment: a write to it must not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  int exitCode = 0;
  const std::optional<kq::LinuxOptions> choices = kq::ReadCommandLine(
      std::vector<std::string>(argv + 1, argv + argc), exitCode);
  if (!choices) return exitCode;
  if (choices->serve) return StartServer(argv);
  return kq::RunTerminal(*choices);
}
