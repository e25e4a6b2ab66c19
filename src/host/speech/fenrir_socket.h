// Fenrir's remote control socket: finding the one of the Fenrir that reads
// this program's terminal, and sending it messages (one per connection, as
// Fenrir reads them).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

namespace kq {

struct FenrirSocketSearch {
  // Fenrir's remote socketpath setting: the folder, with its slash.
  std::string socketDir = "/tmp/";
  // Whose ancestors to look among (the program's parent).
  pid_t startPid = 0;
  // Whether the program runs on a Linux virtual console, where Fenrir's
  // console driver listens on one socket for all consoles.
  bool virtualConsole = false;
  // Where the processes are read.
  std::string procRoot = "/proc";
};

// The socketpath from Fenrir's system settings file, else "/tmp/".
std::string FenrirSocketDir();

// The sockets worth trying, best first. A Fenrir in a terminal emulator
// listens on "fenrirscreenreader-N.sock", where N is a helper process whose
// parent is the Fenrir process; that Fenrir reads this program's terminal
// when it is one of the program's ancestors, so the nearest such ancestor
// comes first. On a virtual console, "fenrirscreenreader-deamon.sock"
// follows. Only sockets owned by root or by this user are listed.
std::vector<std::string> FenrirSocketCandidates(
    const FenrirSocketSearch& search);

// The socket's address; false when the path does not fit.
bool FenrirAddress(const std::string& path, sockaddr_un& address);

// Connects, sends `message` in one write and closes, giving up after about
// `timeoutMs`. With `checkPeer`, the listening process must run as root or
// as this user. Uses only async-signal-safe calls and no allocation, so a
// forked child may use it.
bool SendFenrirMessage(const sockaddr_un& address, std::string_view message,
                       int timeoutMs, bool checkPeer);

}  // namespace kq
