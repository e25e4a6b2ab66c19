/*
 * Splits the text into host and port by hand, then lets Asio's make_address judge the host, so a
 * name such as localhost is refused, never looked up.
 */
#include "serve/serve_address.h"

#include <boost/asio/ip/address.hpp>

namespace kq::serve {
namespace {

bool ParsePort(std::string_view text, uint16_t& port) {
  // Five digits at most keep the value below 100000, so the sum cannot overflow before the range
  // check.
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  // Port 0 passes, and main.cpp relies on it: it checks each trusted proxy with ":0" appended.
  if (value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

std::optional<ServeAddress> ParseServeAddress(std::string_view text) {
  ServeAddress address;
  if (text.empty()) return address;
  std::string_view host;
  std::string_view port;
  if (text.front() == '[') {
    const size_t close = text.find("]:");
    if (close == std::string_view::npos) return std::nullopt;
    // In "[::1]:80" close is 4: the host is the 3 characters from 1, the port starts at 6.
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    // An IPv6 address goes in brackets, or its last group reads as a port.
    if (host.find(':') != std::string_view::npos) return std::nullopt;
  }
  if (!ParsePort(port, address.port)) return std::nullopt;
  boost::system::error_code ec;
  const boost::asio::ip::address ip =
      boost::asio::ip::make_address(std::string(host), ec);
  if (ec) return std::nullopt;
  address.host = std::string(host);
  address.loopback = ip.is_loopback();
  return address;
}

}  // namespace kq::serve
