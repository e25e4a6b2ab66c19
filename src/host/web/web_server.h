// keyquill --serve: listens for browsers and gives each connection a
// process of its own, the program itself started again with the connected
// socket as its descriptor 3 (see RunConnection), so that every student's
// run starts from a fresh program, as in a terminal, and nothing of the
// server (its listening socket, its event loop) reaches it. The server
// only accepts, starts and watches: each process has a control socket to
// it (descriptor 4) that gives it the class key and, when the page asks
// for its session, a place among the sessions or word that they are full.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kq::web {

struct ServeAddress {
  std::string host = "127.0.0.1";
  uint16_t port = 8080;
  bool loopback = true;  // reachable from this machine only
};

// "ADDR:PORT", "[ADDR]:PORT" or empty (the default); nullopt when it is
// not an IP address and a port.
std::optional<ServeAddress> ParseServeAddress(std::string_view text);

struct ServerSettings {
  ServeAddress address;
  // Sessions at once; the page of one more is told the server is full.
  int maxSessions = 64;
  // Connections that have not yet opened a session (page loads, or
  // clients that ask for nothing): more at once are closed unanswered.
  // One limit for all, never by address: a whole class may share one.
  int maxWaitingConnections = 128;
  // The class key every request must carry; empty for none (loopback).
  std::string key;
  // Said where the address is printed: where the key comes from.
  bool keyFromFile = false;
};

// The descriptors a connection's process finds its socket and its
// control socket on.
inline constexpr int kConnectionFd = 3;
inline constexpr int kControlFd = 4;

// What a connection's process and the server say on the control socket:
// the server first sends the key and a line end; the process asks for a
// session, the server grants it or says the sessions are full.
inline constexpr char kAskSession = 'S';
inline constexpr char kSessionGranted = 'Y';
inline constexpr char kSessionsFull = 'N';

// Serves until SIGINT or SIGTERM, which end every connection's process
// (each tells its page) before the server ends; returns the exit code.
// `program` is this program's path and `connectionArgs` what each
// connection's process is started with after it. Prints the address to
// open on standard output.
int RunServer(const ServerSettings& settings, const std::string& program,
              const std::vector<std::string>& connectionArgs);

}  // namespace kq::web
