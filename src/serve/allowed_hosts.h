// Which names a browser may have asked for (the request's Host) when it
// reaches this server. A page of another site whose name has been pointed
// at this machine (DNS rebinding) sends its own name and is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kq::serve {

class AllowedHosts {
 public:
  // `port` is the one the server listens on. `anyAddress`: it listens on
  // every address of the machine, so any address written as such is one
  // of its own (a name is not: only an address literal cannot be pointed
  // elsewhere). `machineName` (may be empty) is the name the server prints
  // in the address to open; `names` come from --allow-host.
  AllowedHosts(uint16_t port, std::string_view listenAddress, bool anyAddress,
               std::string_view machineName, std::vector<std::string> names);

  // localhost, 127.0.0.1, [::1], the address listened on and the machine's
  // name count with the server's own port (none for 80); a name given
  // with --allow-host counts with any port or none, as a proxy in front
  // passes the browser's Host on. Names are compared without case.
  bool Allows(std::string_view host) const;

 private:
  uint16_t port_;
  bool anyAddress_;
  std::vector<std::string> own_;    // lower case, without a port
  std::vector<std::string> given_;  // lower case, without a port
};

// Whether `name` may be given to --allow-host: a DNS name (letters,
// digits, '-' and '.') or an address, an IPv6 one in brackets.
bool ValidHostName(std::string_view name);

}  // namespace kq::serve
