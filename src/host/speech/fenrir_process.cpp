/*
 * Walks a proc tree to find a Fenrir process and works out its remote control settings.
 * FenrirAmongAncestors climbs from a pid to its parents, testing each command line with
 * IsFenrirCommand; at the first match RemoteOf takes the settings file and overrides from that
 * same command line and hands both to ParseFenrirRemote. FenrirRuns scans every process instead
 * and answers only yes or no. No state is kept between calls, and a file that cannot be read
 * counts as empty, so a process that ends during the walk is no error.
 */
#include "host/speech/fenrir_process.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace kq {
namespace {

// Where Fenrir reads its settings when the command line names no file that
// exists.
constexpr const char* kSystemSettings =
    "/etc/fenrirscreenreader/settings/settings.conf";
// Bounds the climb in FenrirAmongAncestors, which would otherwise rely on the parents read from
// the tree ending at pid 1 or below.
constexpr int kMaxAncestors = 64;

// The whole of a small file; empty when it cannot be read.
std::string ReadSmall(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (!file) return text;
  char buffer[4096];
  size_t n;
  // Bytes are appended by count, so the NULs of a cmdline file survive. Reading stops once 1 MiB
  // is held; the rest of a longer file is ignored.
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 &&
         text.size() < (1u << 20))
    text.append(buffer, n);
  std::fclose(file);
  return text;
}

// Splits at each NUL; the views point into `cmdline`, which must outlive them. The NUL that ends
// the last argument adds no empty field: "a\0b\0" gives "a" and "b". An empty argument in the
// middle is kept, so positions stay right.
std::vector<std::string_view> Fields(std::string_view cmdline) {
  std::vector<std::string_view> fields;
  while (!cmdline.empty()) {
    const size_t end = cmdline.find('\0');
    fields.push_back(cmdline.substr(0, end));
    if (end == std::string_view::npos) break;
    cmdline.remove_prefix(end + 1);
  }
  return fields;
}

std::string_view BaseName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
    s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
    s.remove_suffix(1);
  return s;
}

// As Fenrir reads a yes or no setting.
bool IsTrue(std::string_view value) {
  std::string upper;
  for (char c : value)
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "1" || upper == "YES" || upper == "JA" || upper == "TRUE";
}

// Raw values as last set: a later Set of the same key replaces the earlier one, which is how the
// overrides win over the file. Other keys are ignored.
struct RemoteKeys {
  std::string enable, driver, socketpath;
  void Set(std::string_view key, std::string_view value) {
    if (key == "enable") enable = value;
    if (key == "driver") driver = value;
    if (key == "socketpath") socketpath = value;
  }
};

std::optional<pid_t> ParentIn(const std::string& procRoot, pid_t pid) {
  const std::string stat =
      ReadSmall(procRoot + "/" + std::to_string(pid) + "/stat");
  // "pid (comm) state ppid ...": the name may hold anything.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  char state = 0;
  long parent = 0;
  // Reading starts after the last parenthesis, so "7 (a) b) S 5" still gives parent 5.
  if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &parent) != 2)
    return std::nullopt;
  return static_cast<pid_t>(parent);
}

std::string CmdlineOf(const std::string& procRoot, pid_t pid) {
  return ReadSmall(procRoot + "/" + std::to_string(pid) + "/cmdline");
}

FenrirRemote RemoteOf(std::string_view cmdline) {
  const FenrirCommandSettings settings = FenrirSettingsOf(cmdline);
  return ParseFenrirRemote(ReadSmall(settings.file), settings.overrides);
}

}  // namespace

bool IsFenrirCommand(std::string_view cmdline) {
  const std::vector<std::string_view> fields = Fields(cmdline);
  if (fields.empty()) return false;
  std::string_view program = BaseName(fields[0]);
  // For an interpreter the script is the second field: "python3", "/usr/bin/fenrir" is tested as
  // "fenrir".
  if (program.starts_with("python") && fields.size() > 1)
    program = BaseName(fields[1]);
  return program.starts_with("fenrir");
}

FenrirCommandSettings FenrirSettingsOf(std::string_view cmdline) {
  FenrirCommandSettings settings;
  const std::vector<std::string_view> fields = Fields(cmdline);
  for (size_t i = 1; i < fields.size(); ++i) {
    const std::string_view f = fields[i];
    const bool hasNext = i + 1 < fields.size();
    // An option that takes its value from the next field also consumes that field, so the value is
    // never read as an option itself. As the last field it has no value and is ignored. When an
    // option is repeated, the last one counts.
    if ((f == "-s" || f == "--setting") && hasNext)
      settings.file = fields[++i];
    else if (f.starts_with("--setting="))
      settings.file = f.substr(10);
    else if ((f == "-o" || f == "--options") && hasNext)
      settings.overrides = fields[++i];
    else if (f.starts_with("--options="))
      settings.overrides = f.substr(10);
  }
  // A named file that does not exist is treated like none named, so `file` is never empty on
  // return.
  struct stat st {};
  if (settings.file.empty() || stat(settings.file.c_str(), &st) != 0)
    settings.file = kSystemSettings;
  return settings;
}

FenrirRemote ParseFenrirRemote(std::string_view text,
                               std::string_view overrides) {
  RemoteKeys keys;
  bool inRemote = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      // Any other section header switches this off again, so an "enable" or "driver" key of
      // another section is not taken for the remote one.
      inRemote = line == "[remote]";
      continue;
    }
    const size_t eq = line.find('=');
    if (inRemote && eq != std::string_view::npos)
      keys.Set(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
  }
  // Applied after the file, so that these values replace the file's.
  while (!overrides.empty()) {
    const size_t end = overrides.find(';');
    const std::string_view item = overrides.substr(0, end);
    overrides.remove_prefix(end == std::string_view::npos ? overrides.size()
                                                          : end + 1);
    const size_t hash = item.find('#');
    // With no '#', `hash` is npos and this search finds nothing either; the check below drops the
    // item. In "remote#driver=unixDriver" the '#' is at 6 and the '=' at 13, so the key is the 6
    // characters from 7, "driver".
    const size_t eq = item.find('=', hash);
    if (hash == std::string_view::npos || eq == std::string_view::npos)
      continue;
    if (item.substr(0, hash) == "remote")
      keys.Set(item.substr(hash + 1, eq - hash - 1), item.substr(eq + 1));
  }
  FenrirRemote remote;
  // Both keys must be present and right: with no settings text and no overrides the socket counts
  // as off. A path that is not absolute leaves the default directory in place.
  remote.socket = IsTrue(keys.enable) && keys.driver == "unixDriver";
  if (keys.socketpath.starts_with('/')) remote.socketDir = keys.socketpath;
  return remote;
}

std::optional<FenrirReader> FenrirAmongAncestors(const std::string& procRoot,
                                                 pid_t startPid) {
  pid_t pid = startPid;
  // Depth 0 is `startPid` itself. The climb ends before pid 1, and also where a parent cannot be
  // read.
  for (int depth = 0; pid > 1 && depth < kMaxAncestors; ++depth) {
    const std::string cmdline = CmdlineOf(procRoot, pid);
    if (IsFenrirCommand(cmdline)) return FenrirReader{pid, RemoteOf(cmdline)};
    const std::optional<pid_t> parent = ParentIn(procRoot, pid);
    if (!parent) break;
    pid = *parent;
  }
  return std::nullopt;
}

bool FenrirRuns(const std::string& procRoot, uid_t uid) {
  DIR* dir = opendir(procRoot.c_str());
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    // The empty name needs its own test, since all_of is true for an empty range.
    if (name.empty() ||
        !std::all_of(name.begin(), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const std::string path = procRoot + "/" + std::string(name);
    struct stat st {};
    // The owner of the process's directory stands for the user it runs as. A failed stat is passed
    // over too: the process may have ended since its entry was listed.
    if (stat(path.c_str(), &st) != 0 || (st.st_uid != 0 && st.st_uid != uid))
      continue;
    if (IsFenrirCommand(ReadSmall(path + "/cmdline"))) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace kq
