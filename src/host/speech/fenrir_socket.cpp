/*
 * Finds the sockets a Fenrir may be listening on and sends it single messages. FenrirSocketDir
 * gives the directory to search, FenrirSocketCandidates lists the sockets there that belong to
 * this process's ancestry, nearest first, and FenrirAddress turns a path into the address that
 * SendFenrirMessage connects to. Each message gets a connection of its own, so nothing stays open
 * between calls and a Fenrir that has gone shows up as a failed send.
 */
#include "host/speech/fenrir_socket.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace kq {
namespace {

constexpr const char* kSettingsFile =
    "/etc/fenrirscreenreader/settings/settings.conf";
constexpr std::string_view kPtyPrefix = "fenrirscreenreader-";
constexpr std::string_view kPtySuffix = ".sock";
// Also fits the prefix and suffix above, but "deamon" is not a number, so the directory scan
// passes it over and it is added separately.
constexpr const char* kConsoleSocket = "fenrirscreenreader-deamon.sock";
constexpr int kMaxAncestors = 64;

// The whole of a small text file (stdio rather than a file stream, which
// would bring the C++ locale machinery in); nullopt when it cannot be read.
std::optional<std::string> ReadText(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (!file) return std::nullopt;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, n);
  // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart, so
  // that a partly read file is not returned as whole.
  const bool failed = std::ferror(file);
  std::fclose(file);
  if (failed) return std::nullopt;
  return text;
}

// The parent of `pid`, from /proc; nullopt when it cannot be read.
std::optional<pid_t> ParentOf(const std::string& procRoot, pid_t pid) {
  const std::optional<std::string> stat =
      ReadText(procRoot + "/" + std::to_string(pid) + "/stat");
  if (!stat) return std::nullopt;
  // "pid (comm) state ppid ...": the command name may hold anything, so
  // read after its last closing parenthesis.
  const size_t close = stat->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  char state = 0;
  long parent = 0;
  if (std::sscanf(stat->c_str() + close + 1, " %c %ld", &state, &parent) != 2)
    return std::nullopt;
  return static_cast<pid_t>(parent);
}

std::string Trim(std::string s) {
  const char* ws = " \t\r\n";
  // For a string of nothing but white space the search gives npos and everything is erased; below,
  // npos + 1 wraps to 0, which is valid on the empty string.
  s.erase(0, s.find_first_not_of(ws));
  s.erase(s.find_last_not_of(ws) + 1);
  return s;
}

// A socket owned by root or by this user.
bool Trusted(const std::string& path) {
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link is refused even when it points to a
  // socket.
  if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  return st.st_uid == 0 || st.st_uid == getuid();
}

}  // namespace

std::string FenrirSocketDir() {
  const std::string text = ReadText(kSettingsFile).value_or("");
  bool inRemote = false;
  // The first absolute socketpath in the section is returned; a relative one is passed over and
  // the search goes on. A missing or unreadable file gives the default.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.starts_with('[')) {
      inRemote = line == "[remote]";
    } else if (inRemote && line.starts_with("socketpath=")) {
      std::string dir = Trim(line.substr(11));
      if (dir.starts_with('/')) return dir;
    }
  }
  return "/tmp/";
}

std::vector<std::string> FenrirSocketCandidates(
    const FenrirSocketSearch& search) {
  // The program's ancestors, nearest first.
  std::vector<pid_t> ancestors;
  // `startPid` comes first, at index 0; that index later serves as the depth a socket is sorted
  // by.
  for (pid_t pid = search.startPid;
       pid > 1 && static_cast<int>(ancestors.size()) < kMaxAncestors;) {
    ancestors.push_back(pid);
    std::optional<pid_t> parent = ParentOf(search.procRoot, pid);
    if (!parent) break;
    pid = *parent;
  }
  struct Found {
    size_t depth;
    std::string path;
  };
  std::vector<Found> found;
  if (DIR* dir = opendir(search.socketDir.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string_view name = entry->d_name;
      if (!name.starts_with(kPtyPrefix) || !name.ends_with(kPtySuffix))
        continue;
      // The prefix holds no '.', so it cannot overlap the suffix and the length cannot go below
      // zero. "fenrirscreenreader-4321.sock" has 28 characters: 28 - 19 - 5 leaves the 4 of
      // "4321".
      std::string_view digits =
          name.substr(kPtyPrefix.size(),
                      name.size() - kPtyPrefix.size() - kPtySuffix.size());
      // Nine digits at most keep the number within an int, so stoi below cannot throw.
      if (digits.empty() || digits.size() > 9 ||
          !std::all_of(digits.begin(), digits.end(),
                       [](char c) { return c >= '0' && c <= '9'; }))
        continue;
      std::optional<pid_t> parent =
          ParentOf(search.procRoot, std::stoi(std::string(digits)));
      if (!parent) continue;  // left by a Fenrir that is gone
      // The number in the name is a pid, and it is that process's parent that must be one of the
      // ancestors: a socket whose process was started from elsewhere belongs to another terminal.
      auto at = std::find(ancestors.begin(), ancestors.end(), *parent);
      if (at == ancestors.end()) continue;
      std::string path = search.socketDir + std::string(name);
      if (Trusted(path))
        found.push_back({static_cast<size_t>(at - ancestors.begin()), path});
    }
    closedir(dir);
  }
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return a.depth < b.depth; });
  std::vector<std::string> paths;
  for (Found& f : found) paths.push_back(std::move(f.path));
  // Comes after the sort, so the console's socket is tried only when those matched by ancestry
  // have failed.
  if (search.virtualConsole) {
    std::string path = search.socketDir + kConsoleSocket;
    if (Trusted(path)) paths.push_back(path);
  }
  return paths;
}

// The path must leave room for its closing NUL, which the memset provides. On Linux sun_path has
// 108 bytes, so 107 characters is the longest path taken.
bool FenrirAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

// The forked guardian calls this too, where only system calls may be made: keep it free of
// allocation and stdio. True means the whole message was handed to the socket, not that Fenrir has
// acted on it.
bool SendFenrirMessage(const sockaddr_un& address, std::string_view message,
                       int timeoutMs, bool checkPeer) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The send timeout also bounds a connect that waits for a full backlog.
  timeval tv{};
  // 1500 ms becomes 1 s and 500000 us. A timeout of 0 would mean waiting without limit.
  tv.tv_sec = timeoutMs / 1000;
  tv.tv_usec = (timeoutMs % 1000) * 1000;
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address),
                    sizeof address) == 0;
  if (ok && checkPeer) {
    // Asks who is listening before anything is sent: the text goes only to a process of root or of
    // this user, whoever owns the socket file.
    ucred peer{};
    socklen_t length = sizeof peer;
    ok = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
         (peer.uid == 0 || peer.uid == getuid());
  }
  // Fenrir reads one message with a single read: one write.
  if (ok)
    ok = send(fd, message.data(), message.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(message.size());
  // Reached on success and failure alike, so the descriptor is not leaked.
  close(fd);
  return ok;
}

}  // namespace kq
