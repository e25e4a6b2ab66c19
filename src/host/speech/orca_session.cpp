#include "host/speech/orca_session.h"

#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <sys/stat.h>

namespace kq {
namespace {

// The whole file, empty when it cannot be read (stdio rather than a file
// stream, which would bring the C++ locale machinery in).
std::string ReadWhole(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (!file) return text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, n);
  std::fclose(file);
  return text;
}

std::string_view BaseName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The NUL-separated field `n` (0-based); empty when there is none.
std::string_view Field(std::string_view fields, int n) {
  for (; n > 0; --n) {
    const size_t end = fields.find('\0');
    if (end == std::string_view::npos) return {};
    fields.remove_prefix(end + 1);
  }
  return fields.substr(0, fields.find('\0'));
}

bool SameWhereBothSet(const std::string& a, const std::string& b) {
  return a.empty() || b.empty() || a == b;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

DesktopSession OwnDesktopSession() {
  auto get = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  return {get("DBUS_SESSION_BUS_ADDRESS"), get("DISPLAY"),
          get("WAYLAND_DISPLAY")};
}

DesktopSession DesktopSessionFromEnviron(std::string_view environ) {
  DesktopSession session;
  while (!environ.empty()) {
    const size_t end = environ.find('\0');
    std::string_view entry = environ.substr(0, end);
    environ.remove_prefix(end == std::string_view::npos ? environ.size()
                                                        : end + 1);
    const size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = entry.substr(0, eq);
    const std::string value(entry.substr(eq + 1));
    if (name == "DBUS_SESSION_BUS_ADDRESS")
      session.dbusAddress = value;
    else if (name == "DISPLAY")
      session.x11Display = value;
    else if (name == "WAYLAND_DISPLAY")
      session.waylandDisplay = value;
  }
  return session;
}

bool SameDesktopSession(const DesktopSession& a, const DesktopSession& b) {
  const bool sameX = !a.x11Display.empty() && a.x11Display == b.x11Display;
  const bool sameWayland =
      !a.waylandDisplay.empty() && a.waylandDisplay == b.waylandDisplay;
  if (!sameX && !sameWayland) return false;
  // Both named and different: two sessions, even with one display name.
  return SameWhereBothSet(a.x11Display, b.x11Display) &&
         SameWhereBothSet(a.waylandDisplay, b.waylandDisplay) &&
         SameWhereBothSet(a.dbusAddress, b.dbusAddress);
}

bool IsOrcaProcess(std::string_view comm, std::string_view cmdline) {
  while (!comm.empty() && comm.back() == '\n') comm.remove_suffix(1);
  if (comm == "orca") return true;
  const std::string_view program = BaseName(Field(cmdline, 0));
  if (program == "orca") return true;
  return program.starts_with("python") && BaseName(Field(cmdline, 1)) == "orca";
}

bool OrcaReadsSession(const std::string& procRoot, uid_t uid,
                      const DesktopSession& ours) {
  // Without a display of our own no Orca can read us: nothing to look for.
  if (ours.x11Display.empty() && ours.waylandDisplay.empty()) return false;
  // Read with opendir rather than std::filesystem, whose paths bring the
  // C++ locale machinery into the program for this one folder.
  DIR* folder = opendir(procRoot.c_str());
  if (!folder) return false;
  bool found = false;
  // Processes come and go while the folder is read: an error ends the look.
  while (const dirent* entry = readdir(folder)) {
    if (!AllDigits(entry->d_name)) continue;
    const std::string dir = procRoot + "/" + entry->d_name;
    struct stat info {};
    if (stat(dir.c_str(), &info) != 0 || info.st_uid != uid) continue;
    if (!IsOrcaProcess(ReadWhole(dir + "/comm"), ReadWhole(dir + "/cmdline")))
      continue;
    if (SameDesktopSession(
            ours, DesktopSessionFromEnviron(ReadWhole(dir + "/environ")))) {
      found = true;
      break;
    }
  }
  closedir(folder);
  return found;
}

}  // namespace kq
