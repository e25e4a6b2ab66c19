// Which requests may open a session: the path, the page's own origin and
// the class key.
#include "serve/http_requests.h"

#include <gtest/gtest.h>

#include <string>

namespace kq::serve {
namespace {

constexpr std::string_view kKey = "Class-Key_of.room~12";

Request Upgrade(std::string_view target, std::string_view host,
                std::string_view origin, std::string_view cookie = "") {
  Request req{http::verb::get, AsBeastView(target), 11};
  if (!host.empty()) req.set(http::field::host, AsBeastView(host));
  if (!origin.empty()) req.set(http::field::origin, AsBeastView(origin));
  if (!cookie.empty()) req.set(http::field::cookie, AsBeastView(cookie));
  req.set(http::field::upgrade, "websocket");
  return req;
}

TEST(HttpRequestsTest, OnlyThePagesOwnOriginMayOpenASession) {
  const struct {
    const char* host;
    const char* origin;
    bool allowed;
  } cases[] = {
      {"127.0.0.1:8080", "", true},  // no page: a client of its own
      {"127.0.0.1:8080", "http://127.0.0.1:8080", true},
      {"class.example", "https://class.example", true},  // behind TLS
      {"127.0.0.1:8080", "http://evil.example", false},
      {"127.0.0.1:8080", "http://127.0.0.1:8081", false},
      {"127.0.0.1:8080", "http://127.0.0.1:80", false},
      {"127.0.0.1:8080", "http://127.0.0.1:8080/", false},
      {"127.0.0.1:8080", "ws://127.0.0.1:8080", false},
      {"127.0.0.1:8080", "http://127.0.0.1:8080.evil.example", false},
      {"127.0.0.1:8080", "null", false},
      {"", "http://127.0.0.1:8080", false},  // nothing to compare with
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " from " + c.origin);
    const Request req = Upgrade(kSessionPath, c.host, c.origin);
    EXPECT_EQ(SameOrigin(req), c.allowed);
    EXPECT_EQ(SessionAllowed(req, ""), c.allowed);
  }
}

TEST(HttpRequestsTest, ASessionNeedsItsPathAndTheKey) {
  const std::string cookie = "keyquill_key=" + std::string(kKey);
  const struct {
    const char* target;
    std::string cookie;
    bool allowed;
  } cases[] = {
      {"/session", cookie, true},
      {"/session?x=1", "a=1; " + cookie, true},
      {"/session?key=Class-Key_of.room~12", "", true},
      {"/session", "", false},
      {"/session", "keyquill_key=Class-Key_of.room~13", false},
      {"/session?key=wrong", cookie, false},  // the address's key counts
      {"/", cookie, false},
      {"/session/", cookie, false},
      {"/sessions", cookie, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " with '" + c.cookie + "'");
    const Request req =
        Upgrade(c.target, "127.0.0.1:8080", "http://127.0.0.1:8080", c.cookie);
    EXPECT_EQ(SessionAllowed(req, kKey), c.allowed);
  }
}

}  // namespace
}  // namespace kq::serve
