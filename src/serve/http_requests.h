// What an HTTP request to the server gets: the rules for the page's files,
// the class key and the session's WebSocket, apart from the connection
// that reads the request and writes the answer.
#pragma once

#include <string_view>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace kq::serve {

namespace http = boost::beast::http;
using Request = http::request<http::string_body>;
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

// An answer to `req` with the safety headers, no caching and `body` (left
// out for HEAD, its length kept).
Response MakeResponse(const Request& req, http::status status,
                      std::string_view contentType, std::string_view body);

// What a request that is not the session's upgrade gets: a page file, the
// key moved from the address into a cookie, or a refusal.
Response AnswerPageRequest(const Request& req, std::string_view key);

// Whether an upgrade to the session's WebSocket may go ahead: the session
// path, the page's own origin and the key.
bool SessionAllowed(const Request& req, std::string_view key);

}  // namespace kq::serve
