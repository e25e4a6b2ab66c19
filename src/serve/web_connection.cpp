#include "serve/web_connection.h"

#include <cerrno>
#include <chrono>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "serve/http_requests.h"
#include "serve/session_control.h"

namespace kq::serve {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr int64_t kLingerMs = 2000;
// No request the page makes has a body.
constexpr size_t kMaxBodyBytes = 4096;
// The kernel's buffer for what goes to the page: a few screens. Bounded so
// that a client that stops reading is found out soon, and small so that
// hundreds of sessions cost little memory.
constexpr int kSendBufferBytes = 16 * 1024;
// How long the server has to answer on the control socket.
constexpr int kControlWaitMs = 2000;

// A blocking read of up to `size` bytes, ending at a line end; false
// when nothing came in time.
bool ReadControl(int fd, std::string& into, size_t size, bool line) {
  const int64_t end = WebConnection::NowMs() + kControlWaitMs;
  while (into.size() < size) {
    const int64_t left = end - WebConnection::NowMs();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char c;
    const ssize_t n = read(fd, &c, 1);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return false;
    if (n < 0) continue;
    if (line && c == '\n') return true;
    into += c;
  }
  return !line;
}

}  // namespace

struct WebConnection::State {
  State(int fd, int control) : ws(ioc), signals(ioc), controlFd(control) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;  // not a socket: nothing to serve
    // Without the server's word on the key, nothing is served.
    if (controlFd >= 0 && !ReadControl(controlFd, key, 1024, true)) {
      close(fd);
      return;
    }
    const tcp protocol = address.ss_family == AF_INET6 ? tcp::v6() : tcp::v4();
    boost::system::error_code ec;
    beast::get_lowest_layer(ws).socket().assign(protocol, fd, ec);
    signals.add(SIGTERM, ec);
    signals.add(SIGINT, ec);
    signals.async_wait([this](beast::error_code error, int) {
      if (error) return;
      stopAsked = true;
      // A request still being read is given up; a session ends when the
      // program next waits, and its page is told why.
      if (!session) beast::get_lowest_layer(ws).cancel();
    });
  }

  ~State() {
    if (controlFd >= 0) close(controlFd);
  }

  // Whether the server has a place for one more session.
  bool AskForSession() {
    if (controlFd < 0) return true;
    const char ask = kAskSession;
    if (write(controlFd, &ask, 1) != 1) return false;
    std::string answer;
    return ReadControl(controlFd, answer, 1, false) &&
           answer[0] == kSessionGranted;
  }

  // The session is over: closing the control socket gives its place back
  // to the server at once, while this process still closes the
  // connection (which can take seconds). Done before the page can learn
  // the session ended, so that a page that opens another at once finds
  // the place free.
  void GiveBackPlace() {
    if (controlFd < 0) return;
    close(controlFd);
    controlFd = -1;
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
    // Read in parts of at most one byte past the bound, so that a message
    // of any size is found too big after 4 KiB, and refused in an orderly
    // close that drains the rest.
    ws.async_read_some(
        in, kMaxIncomingBytes + 1 - in.size(),
        [this](beast::error_code ec, size_t) {
          readIdle = true;
          if (ec) {
            closed = true;
            GiveBackPlace();
            return;
          }
          if (in.size() > kMaxIncomingBytes) {
            // Closed with the reason, in an orderly close the page answers;
            // the place is free before the page hears why.
            GiveBackPlace();
            readIdle = false;
            ws.async_close(websocket::close_code::too_big,
                           [this](beast::error_code) {
                             readIdle = true;
                             closed = true;
                           });
            return;
          }
          if (!ws.is_message_done()) {
            ReadNext();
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
  asio::signal_set signals;
  int controlFd;
  std::string key;
  bool stopAsked = false;
  beast::flat_buffer in;
  std::deque<std::string> incoming;
  uint64_t received = 0;
  bool session = false;
  bool closed = false;
  bool readIdle = true;  // no read under way
};

WebConnection::WebConnection(int socketFd, int controlFd)
    : state_(std::make_unique<State>(socketFd, controlFd)) {}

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
  while (!s.stopAsked) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(kMaxHeaderBytes);
    parser.body_limit(kMaxBodyBytes);
    bool done = false;
    beast::error_code error;
    stream.expires_after(std::chrono::seconds(kRequestSeconds));
    http::async_read(stream, buffer, parser, [&](beast::error_code ec, size_t) {
      error = ec;
      done = true;
    });
    if (!s.RunUntil(done, -1) || error) return false;
    const http::request<http::string_body>& req = parser.get();

    if (websocket::is_upgrade(req)) {
      if (!SessionAllowed(req, s.key)) {
        auto res = MakeResponse(req, http::status::forbidden, "text/plain",
                                "Forbidden.\n");
        res.keep_alive(false);
        http::write(stream, res, error);
        return false;
      }
      const bool granted = s.AskForSession();
      stream.expires_never();
      boost::system::error_code ignored;
      stream.socket().set_option(
          asio::socket_base::send_buffer_size(kSendBufferBytes), ignored);
      // No bound of Beast's own (0): the reads come in parts of at most
      // one byte past the page's bound, so memory stays small whatever a
      // frame claims, and a message too big is always refused by the
      // orderly close below. Beast's own refusal ends in a teardown that
      // closes the socket with the rest of the message unread; the kernel
      // then resets the connection, and the page can lose the close frame
      // that says why.
      s.ws.read_message_max(0);
      s.ws.set_option(
          websocket::stream_base::timeout::suggested(beast::role_type::server));
      s.ws.set_option(
          websocket::stream_base::decorator([](websocket::response_type& res) {
            res.set(http::field::server, "Keyquill");
            SetSafetyHeaders(res);
          }));
      done = false;
      s.ws.async_accept(req, [&](beast::error_code ec) {
        error = ec;
        done = true;
      });
      if (!s.RunUntil(done, -1) || error) return false;
      s.session = true;
      if (!granted) {
        // Opened only to say why not: the page tells the student.
        Close(kServerFullCode);
        return false;
      }
      s.ReadNext();
      return true;
    }

    auto res = AnswerPageRequest(req, s.key);
    const bool keepAlive = res.keep_alive();
    done = false;
    http::async_write(stream, res, [&](beast::error_code ec, size_t) {
      error = ec;
      done = true;
    });
    if (!s.RunUntil(done, -1) || error || !keepAlive) return false;
  }
  return false;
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
  if (!s.RunUntil(done, NowMs() + kSendTimeoutMs)) {
    // The page takes nothing: its session ends, this process with it.
    beast::get_lowest_layer(s.ws).close();
    s.RunUntil(done, -1);  // the write's end, aborted
    s.closed = true;
  }
  if (error) s.closed = true;
  if (s.closed) s.GiveBackPlace();
  return !s.closed;
}

void WebConnection::Receive(int64_t deadlineMs) {
  State& s = *state_;
  if (!s.session) return;
  const uint64_t before = s.received;
  s.ioc.restart();
  // What has already come in is taken without waiting.
  s.ioc.poll();
  while (s.received == before && !s.closed && !s.stopAsked) {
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

bool WebConnection::Closed() const {
  return state_->closed || state_->stopAsked;
}

void WebConnection::Close(uint16_t code) {
  State& s = *state_;
  s.GiveBackPlace();
  if (s.stopAsked) code = kServerStoppedCode;
  if (s.session && !s.closed) {
    bool done = false;
    s.ws.async_close(static_cast<websocket::close_code>(code),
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

}  // namespace kq::serve
