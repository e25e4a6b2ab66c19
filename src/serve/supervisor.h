// The server: listens for browsers, answers their requests for the page
// itself (page_connection.h), and gives each session a process of its
// own, this program started again with the connected socket as its
// connection descriptor (see session_process.h), so that every student's
// run starts from a fresh program, as in a terminal, and nothing of the
// server (its listening socket, its event loop, the class key) reaches
// it. The server keeps count of the sessions' places and reaps
// (session_control.h says what it and each process say).
#pragma once

#include <string>
#include <vector>

#include "serve/serve_address.h"

namespace kq::serve {

struct ServerSettings {
  ServeAddress address;
  // Sessions at once; the page of one more is told the server is full.
  int maxSessions = 64;
  // Connections that have not yet opened a session (page loads, or
  // clients that ask for nothing): past this many the one that has waited
  // longest is closed, so that a new client always gets its turn. One
  // limit for all, never by address: a whole class may share one.
  int maxWaitingConnections = 512;
  // The class key every request must carry; empty for none (loopback).
  std::string key;
  // Said where the address is printed: where the key comes from.
  bool keyFromFile = false;
  // Host names besides the server's own that browsers may ask for.
  std::vector<std::string> allowHosts;
  // Proxies whose X-Forwarded-Proto is believed.
  std::vector<std::string> trustedProxies;
};

// Serves until SIGINT or SIGTERM, which end every session's process
// (each tells its page) before the server ends; returns the exit code.
// Each session's process is `program` started with `connectionArgs`.
// Prints the address to open on standard output.
int RunServer(const ServerSettings& settings, const std::string& program,
              const std::vector<std::string>& connectionArgs);

}  // namespace kq::serve
