// The Fenrir screen reader that reads this program's terminal, found among
// the program's ancestors (a Fenrir in a terminal emulator runs the shell
// it reads), or on a virtual console as the process that reads every
// console. What its settings say of its remote control socket decides
// whether the program waits for the socket at start: Fenrir makes it only
// after it has started the first command.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace kq {

// The remote control settings of one Fenrir.
struct FenrirRemote {
  bool socket = false;             // remote on, with the Unix socket driver
  std::string socketDir = "/tmp/";  // socketpath, with its slash
};

struct FenrirReader {
  pid_t pid = 0;
  FenrirRemote remote;
};

// Whether a command line (NUL-separated, as /proc/<pid>/cmdline) runs
// Fenrir: a program whose name starts with "fenrir", or the Python
// interpreter running one.
bool IsFenrirCommand(std::string_view cmdline);

// The settings file a Fenrir command line reads (-s FILE, --setting FILE or
// --setting=FILE; else the system one) and its overrides (-o, --options:
// "section#key=value;...").
struct FenrirCommandSettings {
  std::string file;
  std::string overrides;
};
FenrirCommandSettings FenrirSettingsOf(std::string_view cmdline);

// The [remote] section of a settings file's text, with the overrides over
// it.
FenrirRemote ParseFenrirRemote(std::string_view settingsText,
                               std::string_view overrides);

// The nearest Fenrir among `startPid` and its ancestors, read from
// `procRoot` ("/proc"), with its remote settings; nullopt when none is.
std::optional<FenrirReader> FenrirAmongAncestors(const std::string& procRoot,
                                                 pid_t startPid);

// Whether a Fenrir of root or of `uid` runs at all (for a virtual console,
// where the one Fenrir reads every console).
bool FenrirRuns(const std::string& procRoot, uid_t uid);

}  // namespace kq
