#include "serve/http_requests.h"

#include <string>

#include <boost/beast/http/rfc7230.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "serve/class_key.h"
#include "serve/page_files.h"

namespace kq::serve {
namespace {

constexpr std::string_view kNeedsKey =
    "This Keyquill server needs its class key: open the address your "
    "teacher gave, with ?key= and the key in it.\n";

std::string_view PathOf(const Request& req) {
  const std::string_view target = AsStdView(req.target());
  return target.substr(0, target.find('?'));
}

// Headers that a request may carry once at most: two of them would leave
// the server and whatever stands in front of it reading different ones.
constexpr std::string_view kOnce[] = {
    "Host",    "Origin",            "Cookie",
    "Content-Length", "Upgrade",    "Sec-WebSocket-Key",
    "Sec-WebSocket-Version",        "X-Forwarded-Proto",
};

// Why the request is refused before anything else, or empty.
std::string_view Malformed(const Request& req) {
  for (std::string_view name : kOnce)
    if (req.count(AsBeastView(name)) > 1) return "A header is given twice.\n";
  const auto host = req.find(http::field::host);
  if (host == req.end() || host->value().empty())
    return "The request names no Host.\n";
  // Nothing the page sends has a body; one announced in any way (a
  // transfer coding, even "chunked", or a length) is refused unread.
  if (req.count(http::field::transfer_encoding) > 0)
    return "A request here has no body.\n";
  const auto length = req.find(http::field::content_length);
  if (length != req.end() && length->value() != "0")
    return "A request here has no body.\n";
  const std::string_view target = AsStdView(req.target());
  if (!target.starts_with('/')) return "The target must be a path.\n";
  return {};
}

Judgement Refuse(const Request& req, http::status status,
                 std::string_view body) {
  Judgement j;
  j.answer = MakeResponse(req, status, "text/plain", body);
  j.answer.keep_alive(false);
  j.close = true;
  return j;
}

// The upgrade as its session's process accepts it: the WebSocket's own
// headers alone, each already checked, so nothing else of the request
// (its cookie with the class key) reaches the process.
std::string SessionUpgrade(const Request& req) {
  return "GET " + std::string(kSessionPath) + " HTTP/1.1\r\nHost: " +
         std::string(AsStdView(req[http::field::host])) +
         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: " +
         std::string(AsStdView(req[http::field::sec_websocket_key])) +
         "\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

Judgement JudgeUpgrade(const Request& req, const RequestRules& rules) {
  if (!boost::beast::http::token_list{req[http::field::upgrade]}.exists(
          "websocket"))
    return Refuse(req, http::status::bad_request, "Only a WebSocket.\n");
  if (!SoundWebSocketKey(AsStdView(req[http::field::sec_websocket_key])))
    return Refuse(req, http::status::bad_request,
                  "The WebSocket key is not 16 bytes in base64.\n");
  if (req[http::field::sec_websocket_version] != "13") {
    Judgement j = Refuse(req, http::status::upgrade_required,
                         "WebSocket version 13 only.\n");
    j.answer.set(http::field::sec_websocket_version, "13");
    return j;
  }
  if (PathOf(req) != kSessionPath || !SameOrigin(req) ||
      CheckKey(req, rules.key) == KeyCheck::Refused)
    return Refuse(req, http::status::forbidden, "Forbidden.\n");
  Judgement j;
  j.session = true;
  j.upgrade = SessionUpgrade(req);
  return j;
}

}  // namespace

// Nothing runs in the page but its own script and style, it is never
// framed, the browser guesses no type, and no address (which may hold the
// class key) goes on in a Referer.
void SetSafetyHeaders(http::fields& fields) {
  fields.set("Content-Security-Policy",
             "default-src 'none'; script-src 'self'; style-src 'self'; "
             "img-src 'self'; connect-src 'self'; base-uri 'none'; "
             "form-action 'none'; frame-ancestors 'none'");
  fields.set("X-Content-Type-Options", "nosniff");
  fields.set("Referrer-Policy", "no-referrer");
}

// The origin is the address the browser asked for, which a reverse proxy
// passes on in Host (over https when the proxy speaks TLS).
bool SameOrigin(const Request& req) {
  const auto origin = req.find(http::field::origin);
  if (origin == req.end()) return true;  // not a browser page
  const auto host = req.find(http::field::host);
  if (host == req.end() || host->value().empty()) return false;
  const std::string_view o = AsStdView(origin->value());
  const std::string_view h = AsStdView(host->value());
  for (std::string_view scheme : {"http://", "https://"})
    if (o.size() == scheme.size() + h.size() && o.starts_with(scheme) &&
        o.substr(scheme.size()) == h)
      return true;
  return false;
}

KeyCheck CheckKey(const Request& req, std::string_view key) {
  if (key.empty()) return KeyCheck::Passed;
  if (const auto given = QueryValue(AsStdView(req.target()), "key"))
    return SameKey(*given, key) ? KeyCheck::PassedInAddress : KeyCheck::Refused;
  const auto cookie = req.find(http::field::cookie);
  if (cookie == req.end()) return KeyCheck::Refused;
  const auto given = CookieValue(AsStdView(cookie->value()), kKeyCookie);
  return given && SameKey(*given, key) ? KeyCheck::Passed : KeyCheck::Refused;
}

// 16 bytes are 22 base64 digits and "=="; the last digit carries only
// two of the bytes' bits, so its low four bits are zero.
bool SoundWebSocketKey(std::string_view value) {
  constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (value.size() != 24 || !value.ends_with("==")) return false;
  for (size_t i = 0; i < 22; ++i)
    if (kDigits.find(value[i]) == std::string_view::npos) return false;
  return kDigits.find(value[21]) % 16 == 0;
}

Response MakeResponse(const Request& req, http::status status,
                      std::string_view contentType, std::string_view body) {
  Response res{status, req.version()};
  res.set(http::field::server, "Keyquill");
  res.set(http::field::content_type, AsBeastView(contentType));
  res.set(http::field::cache_control, "no-cache");
  SetSafetyHeaders(res);
  if (req.method() != http::verb::head) res.body() = std::string(body);
  res.prepare_payload();
  if (req.method() == http::verb::head) res.content_length(body.size());
  res.keep_alive(req.keep_alive());
  return res;
}

Judgement JudgeRequest(const Request& req, const RequestRules& rules,
                       bool fromTrustedProxy) {
  if (const std::string_view why = Malformed(req); !why.empty())
    return Refuse(req, http::status::bad_request, why);
  // A page of another site whose name was pointed at this machine.
  if (!rules.hosts.Allows(AsStdView(req[http::field::host])))
    return Refuse(req, http::status::forbidden, "Not this server's name.\n");
  if (boost::beast::websocket::is_upgrade(req)) return JudgeUpgrade(req, rules);
  if (req.method() != http::verb::get && req.method() != http::verb::head)
    return Refuse(req, http::status::method_not_allowed,
                  "Only GET is served.\n");
  const KeyCheck check = CheckKey(req, rules.key);
  if (check == KeyCheck::Refused)
    return Refuse(req, http::status::forbidden, kNeedsKey);
  Judgement j;
  if (check == KeyCheck::PassedInAddress) {
    // Kept in a cookie the page's scripts cannot read, sent to this
    // server alone, over https alone when the page came so; the address
    // loses the key. Always to the page itself: the target's path is the
    // sender's to choose ("//elsewhere.example/" would be another site).
    const bool secure =
        fromTrustedProxy && req["X-Forwarded-Proto"] == "https";
    j.answer = MakeResponse(req, http::status::see_other, "text/plain", "");
    j.answer.set(http::field::location, "/");
    j.answer.set(http::field::set_cookie,
                 std::string(kKeyCookie) + "=" + rules.key +
                     "; HttpOnly; SameSite=Strict; Path=/" +
                     (secure ? "; Secure" : ""));
    j.answer.set(http::field::cache_control, "no-store");
  } else if (const PageFile* file = FindPageFile(PathOf(req))) {
    j.answer = MakeResponse(req, http::status::ok, file->contentType,
                            file->body);
  } else {
    return Refuse(req, http::status::not_found, "Not found.\n");
  }
  j.close = !j.answer.keep_alive();
  return j;
}

}  // namespace kq::serve
