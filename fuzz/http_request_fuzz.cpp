// What a client sends the server before its session: request headers one
// after another on one connection, read as the server reads them (Beast's
// parser, the same header bound), judged, and, for a session, the upgrade
// handed on accepted by Beast's WebSocket handshake as the session's
// process accepts it.
//
// Input layout: one byte of settings (bit 0: the client is a trusted
// proxy; bit 1: no class key; bit 2: the server listens on every
// address), then the bytes the client sends.
//
// Stops at: a session whose handed-on upgrade Beast does not accept with
// 101 or that carries the class key or a cookie; an answer of a status
// the server never gives; a refusal that keeps the connection; a redirect
// anywhere but "/"; a cookie set on any answer but the key's redirect; an
// answer Beast cannot write.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "serve/http_requests.h"
#include "serve/page_connection.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using kq::serve::AsStdView;

constexpr std::string_view kKey = "Class-Key_of.room~12";

void Check(bool ok) {
  if (!ok) std::abort();
}

// The session's side: Beast's own handshake over a stream of its tests.
void CheckAccepted(const std::string& upgrade) {
  Check(upgrade.find(kKey) == std::string::npos);
  Check(upgrade.find("Cookie") == std::string::npos);
  boost::asio::io_context ioc;
  beast::test::stream remote(ioc);
  websocket::stream<beast::test::stream> ws(ioc);
  ws.next_layer().connect(remote);
  beast::error_code ec;
  ws.accept(boost::asio::buffer(upgrade), ec);
  Check(!ec);
  Check(remote.str().starts_with("HTTP/1.1 101 "));
}

void CheckAnswer(const kq::serve::Judgement& j, bool keyed) {
  const unsigned status = j.answer.result_int();
  Check(status == 200 || status == 303 || status == 400 || status == 403 ||
        status == 404 || status == 405 || status == 426);
  if (status >= 400) Check(j.close && !j.answer.keep_alive());
  const auto location = j.answer.find(http::field::location);
  Check(location == j.answer.end() ||
        (status == 303 && location->value() == "/"));
  const auto cookie = j.answer.find(http::field::set_cookie);
  Check(cookie == j.answer.end() || (status == 303 && keyed));
  boost::asio::io_context ioc;
  beast::test::stream out(ioc);
  beast::test::stream remote(ioc);
  out.connect(remote);
  beast::error_code ec;
  http::write(out, j.answer, ec);
  Check(!ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t settings = data[0];
  const bool trusted = settings & 1;
  const bool keyed = !(settings & 2);
  const bool anyAddress = settings & 4;
  const kq::serve::RequestRules rules{
      .key = keyed ? std::string(kKey) : "",
      .hosts = kq::serve::AllowedHosts(8080, anyAddress ? "0.0.0.0" : "127.0.0.1",
                                       anyAddress, anyAddress ? "classroom" : "",
                                       {"typing.school.example"})};
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (int requests = 0; !rest.empty() && requests < 16; ++requests) {
    http::request_parser<http::empty_body> parser;
    parser.header_limit(kq::serve::PageConnection::kMaxHeaderBytes);
    parser.eager(false);
    beast::error_code ec;
    size_t used = 0;
    while (!ec && !parser.is_header_done() && used < rest.size()) {
      used += parser.put(boost::asio::buffer(rest.data() + used,
                                             rest.size() - used),
                         ec);
      if (ec == http::error::need_more) break;
    }
    // Not a whole header, or not one at all: the server says nothing.
    if (ec || !parser.is_header_done()) return 0;
    rest.remove_prefix(used);
    const kq::serve::Request req = parser.release();
    const kq::serve::Judgement j = kq::serve::JudgeRequest(req, rules, trusted);
    if (j.session) {
      CheckAccepted(j.upgrade);
      return 0;
    }
    CheckAnswer(j, keyed);
    if (j.close) return 0;
  }
  return 0;
}
