// What an HTTP request to the server gets: the rules for the page's files,
// the class key, the names the server answers to and the session's
// WebSocket, apart from the connection that reads the request and writes
// the answer. The server judges every request before any session process
// exists; only a sound upgrade to the session's WebSocket starts one.
#pragma once

#include <string>
#include <string_view>

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "serve/allowed_hosts.h"

namespace kq::serve {

namespace http = boost::beast::http;
// No request of the page has a body: only its header is ever read.
using Request = http::request<http::empty_body>;
using Response = http::response<http::string_body>;

// Where the page opens its session's WebSocket.
inline constexpr std::string_view kSessionPath = "/session";

// Boost 1.74's Beast has string views of its own.
inline std::string_view AsStdView(boost::beast::string_view s) {
  return {s.data(), s.size()};
}
inline boost::beast::string_view AsBeastView(std::string_view s) {
  return {s.data(), s.size()};
}

// The headers every answer carries, the session's upgrade too.
void SetSafetyHeaders(http::fields& fields);

// Whether the request comes from the server's own page, or from no page
// at all (a request without Origin): a page from elsewhere may not drive
// a student's run.
bool SameOrigin(const Request& req);

enum class KeyCheck { Passed, PassedInAddress, Refused };

// The class key (empty for none), in the address or in the cookie the
// page got with it.
KeyCheck CheckKey(const Request& req, std::string_view key);

// Whether a Sec-WebSocket-Key is what a client must send: base64 of 16
// bytes.
bool SoundWebSocketKey(std::string_view value);

// An answer to `req` with the safety headers, no caching and `body` (left
// out for HEAD, its length kept).
Response MakeResponse(const Request& req, http::status status,
                      std::string_view contentType, std::string_view body);

struct RequestRules {
  std::string key;  // empty: none asked (only ever on loopback)
  AllowedHosts hosts;
};

struct Judgement {
  // Opens a session: `upgrade` is the request its process accepts, cut
  // down to what the WebSocket handshake needs (no key, no cookie).
  bool session = false;
  std::string upgrade;
  // Otherwise the answer, after which the connection closes when `close`
  // (every refusal does).
  Response answer;
  bool close = false;
};

// What `req` gets. `fromTrustedProxy`: it came from an address given with
// --trusted-proxy, whose X-Forwarded-Proto says whether the browser used
// https (the key's cookie is then sent over https only).
Judgement JudgeRequest(const Request& req, const RequestRules& rules,
                       bool fromTrustedProxy);

}  // namespace kq::serve
