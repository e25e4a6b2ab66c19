// Which names in Host the server answers to, listening on loopback and on
// every address, and which names --allow-host takes.
#include "serve/allowed_hosts.h"

#include <gtest/gtest.h>

#include <string>

namespace kq::serve {
namespace {

TEST(AllowedHostsTest, OwnNamesWithTheServersPortGivenNamesWithAny) {
  const AllowedHosts loopback(8080, "127.0.0.1", false, "", {"Typing.School.example"});
  const AllowedHosts every(8080, "0.0.0.0", true, "classroom", {});
  const struct {
    const char* host;
    bool onLoopback;
    bool onEvery;
  } cases[] = {
      {"127.0.0.1:8080", true, true},
      {"localhost:8080", true, true},
      {"[::1]:8080", true, true},
      {"127.0.0.1:8081", false, false},
      {"127.0.0.1", false, false},  // port 80
      {"typing.school.example", true, false},
      {"TYPING.school.example:8443", true, false},
      {"10.1.2.3:8080", false, true},  // an address cannot be rebound
      {"[fe80::1]:8080", false, true},
      {"classroom:8080", false, true},  // the name in the printed address
      {"evil.example:8080", false, false},
      {"10.1.2.3.evil.example:8080", false, false},
      {"fe80::1:8080", false, false},  // IPv6 without brackets
      {"127.0.0.1:", false, false},
      {"127.0.0.1:8080x", false, false},
      {"[::1", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(loopback.Allows(c.host), c.onLoopback);
    EXPECT_EQ(every.Allows(c.host), c.onEvery);
  }
}

TEST(AllowedHostsTest, AllowHostTakesANameOrAnAddressWithoutAPort) {
  for (const char* name : {"typing.school.example", "localhost", "10.0.0.5",
                           "[2001:db8::1]"})
    EXPECT_TRUE(ValidHostName(name)) << name;
  for (const char* name : {"", "typing.school.example:443", "2001:db8::1",
                           "[nonsense]", "a b", "evil.example/x"})
    EXPECT_FALSE(ValidHostName(name)) << name;
}

}  // namespace
}  // namespace kq::serve
