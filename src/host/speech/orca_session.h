// Whether the Orca screen reader reads this program's terminal: an Orca of
// this user runs in the same desktop session. Orca has no socket to ask; it
// reads the terminal window through the desktop's accessibility bus, so a
// process named orca is looked for in /proc, and its session is told by the
// environment it was started with.
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace kq {

// The environment variables that name a desktop session.
struct DesktopSession {
  std::string dbusAddress;     // DBUS_SESSION_BUS_ADDRESS
  std::string x11Display;      // DISPLAY
  std::string waylandDisplay;  // WAYLAND_DISPLAY
};

// This process's own, from its environment.
DesktopSession OwnDesktopSession();

// From the contents of a /proc/<pid>/environ file (NUL-separated).
DesktopSession DesktopSessionFromEnviron(std::string_view environ);

// The same session: a display both name, X or Wayland, is the same one (so
// the terminal is a window on the screen Orca reads), and where both name
// a session bus it is the same bus (the accessibility bus is found through
// it). A program with no display (a virtual console, ssh without X
// forwarding) is in no desktop session.
bool SameDesktopSession(const DesktopSession& a, const DesktopSession& b);

// Whether a process's name (its /proc/<pid>/comm) or command line (the
// NUL-separated /proc/<pid>/cmdline) is Orca's: the program itself, or the
// Python interpreter running it.
bool IsOrcaProcess(std::string_view comm, std::string_view cmdline);

// Looks through the processes under `procRoot` ("/proc") for an Orca owned
// by `uid` whose session is `ours`.
bool OrcaReadsSession(const std::string& procRoot, uid_t uid,
                      const DesktopSession& ours);

}  // namespace kq
