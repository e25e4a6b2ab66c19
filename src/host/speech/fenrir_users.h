// The copies of the program that speak through one Fenrir socket (two
// panes under one terminal's Fenrir, or several virtual consoles, which
// share the console driver's socket) share Fenrir's settings: its reading
// of screen changes must stay off until the last of them has ended, or the
// others' speech is read twice. They know of each other by a lock file per
// socket in the user's runtime folder. Each copy holds a shared lock on it
// for as long as it runs, through its guardian process, which outlives the
// program however that ends; the guardian that then gets the lock
// exclusively is the last user and gives the settings back, holding it
// until that is done, so that a copy starting meanwhile turns the reading
// off only after that.
#pragma once

#include <string>

namespace kq {

// The folder for the lock files, with its slash: $XDG_RUNTIME_DIR when it
// is this user's private folder, else /tmp/keyquill-UID (made private).
// Empty when neither can be had: each copy then gives the settings back
// at its own end.
std::string FenrirLockDir();

// The lock file of the socket at `socketPath`, in `dir`.
std::string FenrirLockPath(const std::string& dir,
                           const std::string& socketPath);

// Opens the lock file (making it) and takes a shared lock, waiting up to
// `waitMs` while the last user before gives the settings back. The
// descriptor (close-on-exec), or -1 when there is none.
int JoinFenrirUsers(const std::string& lockPath, int waitMs);

// Whether the holder of `fd` is the last user: true when its shared lock
// could be turned exclusive (or `fd` is -1). When false, its lock is gone.
// Uses only async-signal-safe calls, for a forked child.
bool LastFenrirUser(int fd);

// Removes the lock file when it is still the one `fd` is open on; for the
// last user, after the settings are back. Async-signal-safe.
void RemoveFenrirLock(int fd, const char* lockPath);

}  // namespace kq
