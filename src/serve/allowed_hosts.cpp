/*
 * Decides whether a request's Host names this server. The constructor sorts the accepted names
 * into two lowercased lists, and Allows cuts a Host into name and port and looks the name up in
 * them: `given_` matches whatever the port, `own_` only together with the server's port. When the
 * server listens on every address, an address literal passes too.
 */
#include "serve/allowed_hosts.h"

#include <algorithm>

#include <boost/asio/ip/address.hpp>

namespace kq::serve {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// "[::1]" or "127.0.0.1" as a browser writes it in Host.
std::string InHost(std::string_view address) {
  return address.find(':') == std::string_view::npos
             ? std::string(address)
             : "[" + std::string(address) + "]";
}

bool IsAddress(std::string_view name) {
  if (name.size() > 2 && name.front() == '[' && name.back() == ']')
    name = name.substr(1, name.size() - 2);
  else if (name.find(':') != std::string_view::npos)
    return false;  // an IPv6 address in Host needs its brackets
  boost::system::error_code ec;
  boost::asio::ip::make_address(std::string(name), ec);
  return !ec;
}

}  // namespace

bool ValidHostName(std::string_view name) {
  if (name.empty() || name.size() > 253) return false;
  if (name.front() == '[') return IsAddress(name);
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') || c == '-' || c == '.';
  });
}

AllowedHosts::AllowedHosts(uint16_t port, std::string_view listenAddress,
                           bool anyAddress, std::string_view machineName,
                           std::vector<std::string> names)
    : port_(port), anyAddress_(anyAddress) {
  own_ = {"localhost", "127.0.0.1", "[::1]"};
  // With `anyAddress` the address listened on isn't listed, as the literal check at the end of
  // Allows covers it.
  if (!anyAddress) own_.push_back(Lower(InHost(listenAddress)));
  if (!machineName.empty()) own_.push_back(Lower(machineName));
  for (const std::string& name : names) given_.push_back(Lower(name));
}

bool AllowedHosts::Allows(std::string_view host) const {
  // NAME, NAME:PORT, [V6] or [V6]:PORT.
  const size_t close = host.starts_with('[') ? host.find(']') : 0;
  if (close == std::string_view::npos) return false;
  // Searching from the closing bracket skips the colons inside an IPv6 address: "[::1]:8080" has
  // `close` 4 and `colon` 5, so the name is "[::1]" and the port "8080".
  const size_t colon = host.find(':', close);
  const std::string name = Lower(host.substr(0, colon));
  std::string_view portText;
  if (colon != std::string_view::npos) {
    portText = host.substr(colon + 1);
    // At most five digits reach std::stoul below, so it can't throw; 99999 is converted and then
    // simply differs from any 16-bit port.
    if (portText.empty() || portText.size() > 5 ||
        !std::all_of(portText.begin(), portText.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
      return false;
  }
  if (name.empty()) return false;
  if (std::find(given_.begin(), given_.end(), name) != given_.end())
    return true;
  const unsigned port =
      portText.empty() ? 80 : static_cast<unsigned>(std::stoul(std::string(portText)));
  if (port != port_) return false;
  if (std::find(own_.begin(), own_.end(), name) != own_.end()) return true;
  return anyAddress_ && IsAddress(name);
}

}  // namespace kq::serve
