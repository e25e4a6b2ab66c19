// One browser connection in the server, before any session: its requests
// are read in the server's event loop, beside every other's, and judged
// (http_requests.h); page files are answered here. Only a sound upgrade
// to the session's WebSocket is handed on, to a process of its own; a
// client without the key costs the server a little memory and no process.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>

#include "serve/http_requests.h"

namespace kq::serve {

class PageConnection : public std::enable_shared_from_this<PageConnection> {
 public:
  // The whole connection, every request on it, has this long before its
  // session opens; then it is closed, whatever it is doing.
  static constexpr std::chrono::seconds kDeadline{10};
  // The longest request header taken; a longer one closes the connection.
  static constexpr size_t kMaxHeaderBytes = 8192;
  // A refused client has this long to take the answer and close.
  static constexpr std::chrono::seconds kLinger{1};

  // Hands the connection and the upgrade its session's process accepts to
  // a new session; false when none can be started (the page is then told
  // the server is full).
  using StartSession =
      std::function<bool(boost::asio::ip::tcp::socket&, const std::string&)>;

  PageConnection(boost::asio::ip::tcp::socket socket,
                 const RequestRules& rules, bool fromTrustedProxy,
                 StartSession start);

  void Run();
  // Closed at once (the server holds too many connections).
  void Drop();

 private:
  void ReadRequest();
  void Answer(Judgement judgement);
  void Linger();
  void SayFull(Request req);

  boost::beast::tcp_stream stream_;
  const RequestRules& rules_;
  const bool fromTrustedProxy_;
  StartSession start_;
  const std::chrono::steady_clock::time_point deadline_;
  boost::beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
  Judgement judgement_;
  char sink_[512];
};

}  // namespace kq::serve
