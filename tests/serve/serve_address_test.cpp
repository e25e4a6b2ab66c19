// Which --serve values are addresses to listen on, and which of them are
// this machine's own.
#include "serve/serve_address.h"

#include <gtest/gtest.h>

namespace kq::serve {
namespace {

TEST(ServeAddressTest, AnyIpAddressWithAPortAndWhetherItIsLoopback) {
  const struct {
    const char* text;
    bool valid;
    bool loopback;
  } cases[] = {
      {"", true, true},
      {"127.0.0.1:8080", true, true},
      {"[::1]:0", true, true},
      {"127.8.9.10:80", true, true},
      {"0.0.0.0:8080", true, false},
      {"192.168.1.20:80", true, false},
      {"[::]:8080", true, false},
      {"localhost:8080", false, false},
      {"127.0.0.1", false, false},
      {"127.0.0.1:65536", false, false},
      {"::1:80", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto address = ParseServeAddress(c.text);
    ASSERT_EQ(address.has_value(), c.valid);
    if (address) {
      EXPECT_EQ(address->loopback, c.loopback);
    }
  }
}

}  // namespace
}  // namespace kq::serve
