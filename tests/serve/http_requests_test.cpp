// What a request gets from the server before any session exists: the
// page's own origin, the key, the names the server answers to, and the
// strict reading of the headers, each from the request's bytes as a
// client sends them.
#include "serve/http_requests.h"

#include <gtest/gtest.h>

#include <string>

#include <boost/beast/http/parser.hpp>

namespace kq::serve {
namespace {

// Has all four marks that may stand unescaped in an address (- _ . ~) beside letters and digits,
// so the tests also show that these come through the address and the cookie unchanged.
constexpr std::string_view kKey = "Class-Key_of.room~12";
constexpr uint16_t kPort = 8080;

// Sets the fields directly, without parsing. An empty host or origin leaves the header out
// altogether, which is how the table below writes a missing one.
Request Upgrade(std::string_view target, std::string_view host,
                std::string_view origin) {
  // 11 is Beast's number for HTTP/1.1.
  Request req{http::verb::get, AsBeastView(target), 11};
  if (!host.empty()) req.set(http::field::host, AsBeastView(host));
  if (!origin.empty()) req.set(http::field::origin, AsBeastView(origin));
  req.set(http::field::upgrade, "websocket");
  return req;
}

TEST(HttpRequestsTest, OnlyThePagesOwnOriginIsTheSameOrigin) {
  const struct {
    const char* host;
    const char* origin;
    bool same;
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
    EXPECT_EQ(SameOrigin(Upgrade(kSessionPath, c.host, c.origin)), c.same);
  }
}

// Rules for a server on loopback with one further name, which is taken with any port. An empty key
// means that no key is asked for.
RequestRules Rules(std::string_view key = kKey) {
  return {.key = std::string(key),
          .hosts = AllowedHosts(kPort, "127.0.0.1", false, "",
                                {"typing.school.example"})};
}

// The request in `text` ("\n" for each line end) as the server reads it.
Request Parsed(std::string text) {
  std::string wire;
  // Two "\n" at the end of the text become the blank line that closes the headers. The caller has
  // to supply them, or the check for a finished header below fails.
  for (char c : text) wire += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // The judgement needs only the headers, so a case can announce a body of 5 bytes without sending
  // one.
  http::request_parser<http::empty_body> parser;
  boost::beast::error_code ec;
  parser.put(boost::asio::buffer(wire), ec);
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns a Request.
  EXPECT_FALSE(ec) << ec.message() << " in " << text;
  EXPECT_TRUE(parser.is_header_done()) << text;
  return parser.release();
}

// Each of these pieces ends its own lines, so the cases can simply be joined with "+". The blank
// line after the headers is not among them; the loop adds it.
const std::string kCookie = "Cookie: keyquill_key=" + std::string(kKey) + "\n";
// The WebSocket key must stand for 16 bytes in base64: 24 characters make 18 bytes, less 2 for the
// "==". The bad keys below miss that by one on either side: 20 characters without padding are 15
// bytes, and 24 with a single "=" are 17.
const std::string kWs =
    "Upgrade: websocket\nConnection: Upgrade\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\nSec-WebSocket-Version: 13\n";
const std::string kLocal = "Host: 127.0.0.1:8080\n";
const std::string kLocalOrigin = "Origin: http://127.0.0.1:8080\n";

TEST(HttpRequestsTest, EachRequestGetsItsAnswerAndOnlyASoundUpgradeASession) {
  // The bad rows start from a request that would pass and spoil it, for example in the last
  // character of the key. 400 answers a request that is malformed or not accepted in that form
  // (two Hosts, a body, an absolute target), 403 one with a wrong name, origin or key, and 426 the
  // wrong WebSocket version.
  const struct {
    const char* name;
    std::string request;
    int status;  // 101: a session
  } cases[] = {
      {"page", "GET / HTTP/1.1\n" + kLocal + kCookie, 200},
      {"script", "GET /keyquill.js HTTP/1.1\n" + kLocal + kCookie, 200},
      {"no key", "GET / HTTP/1.1\n" + kLocal, 403},
      {"wrong key", "GET /?key=Class-Key_of.room~13 HTTP/1.1\n" + kLocal, 403},
      {"key in the address", "GET /?key=" + std::string(kKey) +
                                 " HTTP/1.1\n" + kLocal, 303},
      {"no such file", "GET /etc/passwd HTTP/1.1\n" + kLocal + kCookie, 404},
      {"post", "POST / HTTP/1.1\n" + kLocal + kCookie, 405},
      {"session", "GET /session HTTP/1.1\n" + kLocal + kLocalOrigin + kCookie +
                      kWs, 101},
      {"session, key in the address",
       "GET /session?key=" + std::string(kKey) + " HTTP/1.1\n" + kLocal + kWs,
       101},
      {"session, no key", "GET /session HTTP/1.1\n" + kLocal + kWs, 403},
      {"session elsewhere", "GET /sessions HTTP/1.1\n" + kLocal + kCookie + kWs,
       403},
      {"foreign origin", "GET /session HTTP/1.1\n" + kLocal +
                             "Origin: http://evil.example\n" + kCookie + kWs,
       403},
      // Names: loopback with the server's port, the proxy's with any.
      {"localhost", "GET / HTTP/1.1\nHost: LocalHost:8080\n" + kCookie, 200},
      {"[::1]", "GET / HTTP/1.1\nHost: [::1]:8080\n" + kCookie, 200},
      {"another port", "GET / HTTP/1.1\nHost: 127.0.0.1:8081\n" + kCookie, 403},
      {"the proxy's name",
       "GET /session HTTP/1.1\nHost: typing.school.example\n"
       "Origin: https://typing.school.example\n" + kCookie + kWs, 101},
      {"DNS rebinding",
       "GET /session HTTP/1.1\nHost: evil.example:8080\n"
       "Origin: http://evil.example:8080\n" + kCookie + kWs, 403},
      {"no Host", "GET / HTTP/1.1\n" + kCookie, 400},
      {"a bad Host", "GET / HTTP/1.1\nHost: 127.0.0.1:80x\n" + kCookie, 403},
      // Strict reading.
      {"two Hosts", "GET / HTTP/1.1\n" + kLocal + kLocal + kCookie, 400},
      {"two Origins", "GET /session HTTP/1.1\n" + kLocal + kLocalOrigin +
                          "Origin: http://evil.example\n" + kCookie + kWs, 400},
      {"two WebSocket keys",
       "GET /session HTTP/1.1\n" + kLocal + kCookie + kWs +
           "Sec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAAAA==\n", 400},
      {"a key of 15 bytes",
       "GET /session HTTP/1.1\n" + kLocal + kCookie +
           "Upgrade: websocket\nConnection: Upgrade\n"
           "Sec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAA\nSec-WebSocket-Version: 13\n",
       400},
      {"a key of 17 bytes",
       "GET /session HTTP/1.1\n" + kLocal + kCookie +
           "Upgrade: websocket\nConnection: Upgrade\n"
           "Sec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAAAAA=\nSec-WebSocket-Version: 13\n",
       400},
      {"a key not in base64",
       "GET /session HTTP/1.1\n" + kLocal + kCookie +
           "Upgrade: websocket\nConnection: Upgrade\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZ!==\nSec-WebSocket-Version: 13\n",
       400},
      {"WebSocket version 8",
       "GET /session HTTP/1.1\n" + kLocal + kCookie +
           "Upgrade: websocket\nConnection: Upgrade\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\nSec-WebSocket-Version: 8\n",
       426},
      {"xchunked", "GET / HTTP/1.1\n" + kLocal + kCookie +
                       "Transfer-Encoding: xchunked\n", 400},
      {"chunked", "GET / HTTP/1.1\n" + kLocal + kCookie +
                      "Transfer-Encoding: chunked\n", 400},
      {"a body", "GET / HTTP/1.1\n" + kLocal + kCookie + "Content-Length: 5\n",
       400},
      {"an empty body", "GET / HTTP/1.1\n" + kLocal + kCookie +
                            "Content-Length: 0\n", 200},
      {"an absolute target", "GET http://127.0.0.1:8080/ HTTP/1.1\n" + kLocal +
                                 kCookie, 400},
  };
  const RequestRules rules = Rules();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument is false, so what a proxy says in X-Forwarded-Proto would not be believed.
    const Judgement j = JudgeRequest(Parsed(c.request + "\n"), rules, false);
    // A session leaves no status to compare, so 101 stands for it in the table; otherwise the
    // status is taken from the answer.
    EXPECT_EQ(j.session ? 101 : static_cast<int>(j.answer.result()), c.status);
    // Every refusal ends the connection.
    if (c.status >= 400) {
      // Once the connection is closed, bytes that follow a refused request, such as the body it
      // announced, cannot be taken for a next request.
      EXPECT_TRUE(j.close);
    }
    if (c.status == 426) {
      // The answer tells the client which version to use instead.
      EXPECT_EQ(j.answer[http::field::sec_websocket_version], "13");
    }
  }
}

TEST(HttpRequestsTest, WithoutAKeyOnlyTheNamesStillCount) {
  const RequestRules rules = Rules("");
  // This request has the key neither in a cookie nor in the address, and gets its session because
  // the rules hold an empty one.
  EXPECT_TRUE(
      JudgeRequest(Parsed("GET /session HTTP/1.1\n" + kLocal + kWs + "\n"),
                   rules, false)
          .session);
  // The Host is checked even so: this name is not among those in Rules, and the page is refused.
  EXPECT_EQ(JudgeRequest(Parsed("GET / HTTP/1.1\nHost: evil.example:8080\n\n"),
                         rules, false)
                .answer.result(),
            http::status::forbidden);
}

TEST(HttpRequestsTest, TheKeyMovesToACookieAndThePageToAFixedPath) {
  const RequestRules rules = Rules();
  const struct {
    // The key is added to the end when the request is built, so each target stops at "key=".
    const char* target;
    const char* proto;
    // Whether X-Forwarded-Proto is believed. The third and fourth rows both say https, but only
    // the trusted one gets a Secure cookie.
    bool trusted;
    // A browser does not send a Secure cookie over plain http to an ordinary host, so marking it
    // wrongly would lock the user out after the redirect.
    bool secure;
  } cases[] = {
      {"/?key=", "", false, false},
      {"//evil.example/x?key=", "", false, false},
      {"/keyquill.js?key=", "https", false, false},  // said by anyone
      {"/?key=", "https", true, true},
      {"/?key=", "http", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.proto);
    std::string text = "GET " + std::string(c.target) + std::string(kKey) +
                       " HTTP/1.1\n" + kLocal;
    if (*c.proto) text += "X-Forwarded-Proto: " + std::string(c.proto) + "\n";
    const Judgement j = JudgeRequest(Parsed(text + "\n"), rules, c.trusted);
    EXPECT_EQ(j.answer.result(), http::status::see_other);
    // The path that was asked for is not repeated in the redirect. A browser would read
    // "//evil.example/x" as an address on another host.
    EXPECT_EQ(j.answer[http::field::location], "/");
    // HttpOnly hides the key from scripts in the page, and SameSite=Strict keeps the browser from
    // sending it with requests that other sites start.
    EXPECT_EQ(j.answer[http::field::set_cookie],
              "keyquill_key=" + std::string(kKey) +
                  "; HttpOnly; SameSite=Strict; Path=/" +
                  (c.secure ? "; Secure" : ""));
  }
}

TEST(HttpRequestsTest, ASessionsProcessGetsTheHandshakeAndNothingElse) {
  // The request carries the key twice, in the address and in the cookie, together with an Origin
  // and an extra header, so that there is something to leave out.
  const Judgement j = JudgeRequest(
      Parsed("GET /session?key=" + std::string(kKey) + " HTTP/1.1\n" + kLocal +
             kLocalOrigin + kCookie + kWs + "X-Other: 1\n\n"),
      Rules(), false);
  ASSERT_TRUE(j.session);
  // The text is compared as a whole, so one more header or another order fails. The key is gone
  // from the target, and the Cookie, Origin and X-Other lines are dropped; what stays is the Host
  // and the four handshake fields.
  EXPECT_EQ(j.upgrade,
            "GET /session HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n"
            "Upgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
            "Sec-WebSocket-Version: 13\r\n\r\n");
}

}  // namespace
}  // namespace kq::serve
