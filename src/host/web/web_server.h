// keyquill --serve: listens for browsers and gives each connection a
// process of its own, the program itself started again with the connected
// socket as its descriptor 3 (see RunConnection), so that every student's
// run starts from a fresh program, as in a terminal, and nothing of the
// server (its listening socket, its event loop) reaches it.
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
};

// "ADDR:PORT", "[ADDR]:PORT" or empty (the default); nullopt when it is
// not a loopback address and a port.
std::optional<ServeAddress> ParseServeAddress(std::string_view text);

// The descriptor a connection's process finds its socket on.
inline constexpr int kConnectionFd = 3;

// Serves until SIGINT or SIGTERM, which it passes on to the connections'
// processes; returns the exit code. `program` is this program's path and
// `connectionArgs` what each connection's process is started with after
// it. Prints the address to open on standard output.
int RunServer(const ServeAddress& address, const std::string& program,
              const std::vector<std::string>& connectionArgs);

}  // namespace kq::web
