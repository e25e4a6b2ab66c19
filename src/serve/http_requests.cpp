#include "serve/http_requests.h"

#include <string>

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

Response AnswerPageRequest(const Request& req, std::string_view key) {
  if (req.method() != http::verb::get && req.method() != http::verb::head)
    return MakeResponse(req, http::status::method_not_allowed, "text/plain",
                        "Only GET is served.\n");
  const std::string_view path = PathOf(req);
  const KeyCheck check = CheckKey(req, key);
  if (check == KeyCheck::Refused)
    return MakeResponse(req, http::status::forbidden, "text/plain", kNeedsKey);
  if (check == KeyCheck::PassedInAddress) {
    // Kept in a cookie the page's scripts cannot read, sent to this
    // server alone; the address loses the key.
    auto res = MakeResponse(req, http::status::see_other, "text/plain", "");
    res.set(http::field::location, AsBeastView(path));
    res.set(http::field::set_cookie, std::string(kKeyCookie) + "=" +
                                         std::string(key) +
                                         "; HttpOnly; SameSite=Strict; Path=/");
    res.set(http::field::cache_control, "no-store");
    return res;
  }
  const PageFile* file = FindPageFile(path);
  if (!file)
    return MakeResponse(req, http::status::not_found, "text/plain",
                        "Not found.\n");
  return MakeResponse(req, http::status::ok, file->contentType, file->body);
}

bool SessionAllowed(const Request& req, std::string_view key) {
  return PathOf(req) == kSessionPath && SameOrigin(req) &&
         CheckKey(req, key) != KeyCheck::Refused;
}

}  // namespace kq::serve
