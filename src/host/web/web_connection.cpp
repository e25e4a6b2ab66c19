#include "host/web/web_connection.h"

#include <cerrno>
#include <chrono>

#include <poll.h>
#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "host/web/page_files.h"

namespace kq::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::string_view kSessionPath = "/session";
constexpr int64_t kLingerMs = 2000;
constexpr size_t kReadBound = 64 * 1024;

// Boost 1.74's Beast has string views of its own.
std::string_view Std(beast::string_view s) { return {s.data(), s.size()}; }
beast::string_view Beast(std::string_view s) { return {s.data(), s.size()}; }

// The page may open its WebSocket only from its own origin: a page from
// elsewhere may not drive a student's run. Behind a reverse proxy that holds
// the TLS certificate the page's origin is https, with the same host.
bool SameOrigin(const http::request<http::string_body>& req) {
  const auto origin = req.find(http::field::origin);
  if (origin == req.end()) return true;  // not a browser page
  const auto host = req.find(http::field::host);
  if (host == req.end()) return false;
  const std::string_view value = Std(origin->value());
  const std::string_view hostValue = Std(host->value());
  for (std::string_view scheme : {"http://", "https://"}) {
    if (value.size() == scheme.size() + hostValue.size() &&
        value.starts_with(scheme) && value.ends_with(hostValue))
      return true;
  }
  return false;
}

http::response<http::string_body> Answer(
    const http::request<http::string_body>& req, http::status status,
    std::string_view contentType, std::string_view body) {
  http::response<http::string_body> res{status, req.version()};
  res.set(http::field::server, "Keyquill");
  res.set(http::field::content_type, Beast(contentType));
  res.set(http::field::cache_control, "no-cache");
  res.set("X-Content-Type-Options", "nosniff");
  res.set("Content-Security-Policy",
          "default-src 'self'; connect-src 'self'; frame-ancestors 'none'");
  if (req.method() != http::verb::head) res.body() = std::string(body);
  res.prepare_payload();
  if (req.method() == http::verb::head) res.content_length(body.size());
  res.keep_alive(req.keep_alive());
  return res;
}

http::response<http::string_body> Respond(
    const http::request<http::string_body>& req) {
  if (req.method() != http::verb::get && req.method() != http::verb::head)
    return Answer(req, http::status::method_not_allowed, "text/plain",
                  "Only GET is served.\n");
  std::string_view target = Std(req.target());
  target = target.substr(0, target.find('?'));
  const PageFile* file = FindPageFile(target);
  if (!file)
    return Answer(req, http::status::not_found, "text/plain", "Not found.\n");
  return Answer(req, http::status::ok, file->contentType, file->body);
}

}  // namespace

struct WebConnection::State {
  explicit State(int fd) : ws(ioc) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;  // not a socket: nothing to serve
    const tcp protocol = address.ss_family == AF_INET6 ? tcp::v6() : tcp::v4();
    boost::system::error_code ec;
    beast::get_lowest_layer(ws).socket().assign(protocol, fd, ec);
  }

  // Runs handlers until `done` or the deadline; false when it passed.
  bool RunUntil(const bool& done, int64_t deadlineMs) {
    ioc.restart();
    while (!done) {
      if (deadlineMs < 0) {
        if (ioc.run_one() == 0) return false;
      } else {
        const int64_t left = deadlineMs - NowMs();
        if (left <= 0) return false;
        ioc.run_one_for(std::chrono::milliseconds(left));
      }
    }
    return true;
  }

  void ReadNext() {
    readIdle = false;
    ws.async_read(in, [this](beast::error_code ec, size_t) {
      readIdle = true;
      if (ec) {
        closed = true;
        return;
      }
      if (in.size() > kMaxIncomingBytes) {
        // Closed with the reason, in an orderly close the page answers.
        readIdle = false;
        ws.async_close(websocket::close_code::too_big,
                       [this](beast::error_code) {
                         readIdle = true;
                         closed = true;
                       });
        return;
      }
      // Only text messages are the page's; anything else is dropped.
      if (ws.got_text())
        incoming.push_back(beast::buffers_to_string(in.data()));
      in.consume(in.size());
      ++received;
      ReadNext();
    });
  }

  asio::io_context ioc;
  websocket::stream<beast::tcp_stream> ws;
  beast::flat_buffer in;
  std::deque<std::string> incoming;
  uint64_t received = 0;
  bool session = false;
  bool closed = false;
  bool readIdle = true;  // no read under way
};

WebConnection::WebConnection(int socketFd)
    : state_(std::make_unique<State>(socketFd)) {}

WebConnection::~WebConnection() = default;

int64_t WebConnection::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch())
      .count();
}

bool WebConnection::ServeUntilSession() {
  State& s = *state_;
  auto& stream = beast::get_lowest_layer(s.ws);
  if (!stream.socket().is_open()) return false;
  beast::flat_buffer buffer;
  for (;;) {
    http::request<http::string_body> req;
    bool done = false;
    beast::error_code error;
    stream.expires_after(std::chrono::seconds(kIdleSeconds));
    http::async_read(stream, buffer, req, [&](beast::error_code ec, size_t) {
      error = ec;
      done = true;
    });
    if (!s.RunUntil(done, -1) || error) return false;

    if (websocket::is_upgrade(req)) {
      if (Std(req.target()) != kSessionPath || !SameOrigin(req)) {
        auto res =
            Answer(req, http::status::forbidden, "text/plain", "Forbidden.\n");
        res.keep_alive(false);
        http::write(stream, res, error);
        return false;
      }
      stream.expires_never();
      // Beast's own bound only keeps memory in check; the page's is
      // checked on each message, so that the close can be orderly.
      s.ws.read_message_max(kReadBound);
      s.ws.set_option(
          websocket::stream_base::timeout::suggested(beast::role_type::server));
      s.ws.set_option(
          websocket::stream_base::decorator([](websocket::response_type& res) {
            res.set(http::field::server, "Keyquill");
          }));
      done = false;
      s.ws.async_accept(req, [&](beast::error_code ec) {
        error = ec;
        done = true;
      });
      if (!s.RunUntil(done, -1) || error) return false;
      s.session = true;
      s.ReadNext();
      return true;
    }

    auto res = Respond(req);
    const bool keepAlive = res.keep_alive();
    done = false;
    http::async_write(stream, res, [&](beast::error_code ec, size_t) {
      error = ec;
      done = true;
    });
    if (!s.RunUntil(done, -1) || error || !keepAlive) return false;
  }
}

bool WebConnection::Send(std::string_view message) {
  State& s = *state_;
  if (!s.session || s.closed) return false;
  bool done = false;
  beast::error_code error;
  s.ws.text(true);
  s.ws.async_write(asio::buffer(message.data(), message.size()),
                   [&](beast::error_code ec, size_t) {
                     error = ec;
                     done = true;
                   });
  s.RunUntil(done, -1);
  if (error) s.closed = true;
  return !s.closed;
}

void WebConnection::Receive(int64_t deadlineMs) {
  State& s = *state_;
  if (!s.session) return;
  const uint64_t before = s.received;
  s.ioc.restart();
  // What has already come in is taken without waiting.
  s.ioc.poll();
  while (s.received == before && !s.closed) {
    if (deadlineMs < 0) {
      if (s.ioc.run_one() == 0) break;
    } else {
      const int64_t left = deadlineMs - NowMs();
      if (left <= 0) break;
      s.ioc.run_one_for(std::chrono::milliseconds(left));
    }
  }
  s.ioc.poll();
}

std::deque<std::string>& WebConnection::Incoming() { return state_->incoming; }

bool WebConnection::Closed() const { return state_->closed; }

void WebConnection::Close() {
  State& s = *state_;
  if (s.session && !s.closed) {
    bool done = false;
    s.ws.async_close(websocket::close_code::normal,
                     [&](beast::error_code) { done = true; });
    // The page's answer is waited for a moment at most.
    s.RunUntil(done, NowMs() + kLingerMs);
    s.closed = true;
  }
  // A read still under way finishes what it began: for a message too big,
  // the close frame that tells the page so.
  if (s.session) s.RunUntil(s.readIdle, NowMs() + kLingerMs);
  // What the page still sends is read and dropped until it closes too: a
  // socket closed with unread data is reset, and a reset can cost the
  // page the close frame that says why the session ended.
  auto& socket = beast::get_lowest_layer(s.ws).socket();
  if (!socket.is_open()) return;
  const int fd = socket.native_handle();
  shutdown(fd, SHUT_WR);
  const int64_t end = NowMs() + kLingerMs;
  char sink[4096];
  for (int64_t left; (left = end - NowMs()) > 0;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    const ssize_t n = recv(fd, sink, sizeof sink, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
  }
}

}  // namespace kq::web
