// Where the server listens, as --serve gives it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kq::serve {

struct ServeAddress {
  std::string host = "127.0.0.1";
  uint16_t port = 8080;
  bool loopback = true;  // reachable from this machine only
};

// "ADDR:PORT", "[ADDR]:PORT" or empty (the default); nullopt when it is
// not an IP address and a port.
std::optional<ServeAddress> ParseServeAddress(std::string_view text);

}  // namespace kq::serve
