#include "serve/web_connection.h"

#include <cerrno>
#include <chrono>
#include <functional>
#include <limits>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "serve/http_requests.h"

namespace kq::serve {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// The kernel's buffer for what goes to the page: a few screens. Bounded so
// that a client that stops reading is found out soon, and small so that
// hundreds of sessions cost little memory.
constexpr int kSendBufferBytes = 16 * 1024;
// How long the server's upgrade may take to come whole on the control
// socket (it is written there before this process starts).
constexpr int kControlWaitMs = 2000;
constexpr size_t kMaxUpgradeBytes = 8192;

// What is read after the server's close, while it waits for the page's
// answer: the rest of a message too big, say. Past it the connection is
// read a byte a second until the wait is over, so that a client sending
// without end costs no CPU.
constexpr size_t kMaxCloseDrainBytes = 2 << 20;

// Counts the bytes that come over the connection, as the stream reads
// them: Beast goes through empty frames within one read of its own, which
// only this count sees.
class WireCount {
 public:
  size_t bytes = 0;  // since the last whole message, or the close
  // Called once when the count passes the bound of one message.
  std::function<void()> overBound;
  // From the server's close on.
  void Drain() {
    draining_ = true;
    bytes = 0;
    overBound = nullptr;
  }

 private:
  friend class beast::rate_policy_access;
  static constexpr size_t kAll = std::numeric_limits<size_t>::max();
  size_t available_read_bytes() const noexcept {
    return draining_ && bytes > kMaxCloseDrainBytes ? 0 : kAll;
  }
  size_t available_write_bytes() const noexcept { return kAll; }
  void transfer_read_bytes(size_t n) {
    bytes += n;
    if (bytes > WebConnection::kMaxMessageWireBytes && overBound)
      std::exchange(overBound, nullptr)();
  }
  void transfer_write_bytes(size_t) const noexcept {}
  void on_timer() const noexcept {}
  bool draining_ = false;
};

using Stream = beast::basic_stream<tcp, asio::any_io_executor, WireCount>;

}  // namespace

struct WebConnection::State {
  State(int fd, std::string request, int control)
      : ws(ioc), signals(ioc), controlFd(control), upgrade(std::move(request)) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;  // not a socket: nothing to serve
    const tcp protocol = address.ss_family == AF_INET6 ? tcp::v6() : tcp::v4();
    boost::system::error_code ec;
    beast::get_lowest_layer(ws).socket().assign(protocol, fd, ec);
    signals.add(SIGTERM, ec);
    signals.add(SIGINT, ec);
    // A session ends when the program next waits, and its page is told
    // why.
    signals.async_wait([this](beast::error_code error, int) {
      if (!error) stopAsked = true;
    });
  }

  ~State() {
    if (controlFd >= 0) close(controlFd);
  }

  // Closes the session with `code` while a read may be under way; the
  // read ends when the page answers or the close's wait is over.
  void CloseNow(websocket::close_code code) {
    if (closing || closed) return;
    closing = true;
    // The place is free before the page hears why.
    GiveBackPlace();
    beast::get_lowest_layer(ws).rate_policy().Drain();
    ws.async_close(code, [this](beast::error_code) { closed = true; });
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

  // A new message may take kMaxMessageWireBytes of the connection.
  void WatchWire() {
    WireCount& count = beast::get_lowest_layer(ws).rate_policy();
    count.bytes = 0;
    count.overBound = [this] {
      asio::post(ioc, [this] { CloseNow(websocket::close_code::too_big); });
    };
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
            // Closed with the reason, in an orderly close the page answers.
            readIdle = false;
            closing = true;
            GiveBackPlace();
            beast::get_lowest_layer(ws).rate_policy().Drain();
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
          // Every message counts, with its place in the queue, dropped
          // ones too: a flood of empty or binary messages also gives the
          // program its turn.
          incomingBytes += in.size() + sizeof(std::string);
          in.consume(in.size());
          WatchWire();
          ++received;
          // Held full: reading waits until the program has taken them.
          if (incomingBytes >= kMaxHeldIncomingBytes) {
            readPaused = true;
            return;
          }
          ReadNext();
        });
  }

  asio::io_context ioc;
  websocket::stream<Stream> ws;
  asio::signal_set signals;
  int controlFd;
  std::string upgrade;
  bool stopAsked = false;
  bool closing = false;  // a close of the server's sent
  beast::flat_buffer in;
  std::deque<std::string> incoming;
  size_t incomingBytes = 0;  // read since `incoming` was last empty
  bool readPaused = false;   // held full: no read under way
  int fullHolds = 0;         // looks in a row that found it full
  bool flooded = false;
  uint64_t received = 0;
  bool session = false;
  bool closed = false;
  bool readIdle = true;  // no read under way
};

WebConnection::WebConnection(int socketFd, std::string upgrade, int controlFd)
    : state_(std::make_unique<State>(socketFd, std::move(upgrade), controlFd)) {}

WebConnection::~WebConnection() = default;

int64_t WebConnection::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch())
      .count();
}

std::optional<std::string> WebConnection::ReadUpgrade(int controlFd) {
  std::string upgrade;
  const int64_t end = NowMs() + kControlWaitMs;
  while (!upgrade.ends_with("\r\n\r\n")) {
    const int64_t left = end - NowMs();
    pollfd p{controlFd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
      return std::nullopt;
    char part[1024];
    const size_t room = std::min(sizeof part, kMaxUpgradeBytes - upgrade.size());
    const ssize_t n = read(controlFd, part, room);
    if (n == 0 || room == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
      return std::nullopt;
    if (n > 0) upgrade.append(part, static_cast<size_t>(n));
  }
  return upgrade;
}

bool WebConnection::Accept() {
  State& s = *state_;
  auto& stream = beast::get_lowest_layer(s.ws);
  // Without the server's upgrade the client's own bytes would be read as
  // one: nothing is accepted.
  if (!stream.socket().is_open() || s.stopAsked || s.upgrade.empty())
    return false;
  boost::system::error_code ignored;
  stream.socket().set_option(
      asio::socket_base::send_buffer_size(kSendBufferBytes), ignored);
  // No bound of Beast's own (0): the reads come in parts of at most one
  // byte past the page's bound, so memory stays small whatever a frame
  // claims, and a message too big is always refused by the orderly close
  // in ReadNext. Beast's own refusal ends in a teardown that closes the
  // socket with the rest of the message unread; the kernel then resets
  // the connection, and the page can lose the close frame that says why.
  s.ws.read_message_max(0);
  // The handshake's wait bounds the close's too: a client that does not
  // answer the server's close is dropped after it.
  auto timeouts =
      websocket::stream_base::timeout::suggested(beast::role_type::server);
  timeouts.handshake_timeout = std::chrono::milliseconds(kCloseWaitMs);
  s.ws.set_option(timeouts);
  s.ws.set_option(
      websocket::stream_base::decorator([](websocket::response_type& res) {
        res.set(http::field::server, "Keyquill");
        SetSafetyHeaders(res);
      }));
  bool done = false;
  beast::error_code error;
  s.WatchWire();
  s.ws.async_accept(asio::buffer(s.upgrade), [&](beast::error_code ec) {
    error = ec;
    done = true;
  });
  if (!s.RunUntil(done, -1) || error) return false;
  s.session = true;
  s.ReadNext();
  return true;
}

bool WebConnection::Send(std::string_view message) {
  State& s = *state_;
  if (!s.session || s.closed || s.closing) return false;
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
  if (s.incoming.empty()) s.incomingBytes = 0;
  if (!s.readPaused) {
    s.fullHolds = 0;
  } else if (s.incomingBytes < kMaxHeldIncomingBytes && !s.closed &&
             !s.flooded) {
    if (++s.fullHolds >= kMaxFullHolds) {
      s.flooded = true;
      return;
    }
    s.readPaused = false;
    s.ReadNext();
  }
  const uint64_t before = s.received;
  s.ioc.restart();
  // What has already come in is taken without waiting.
  s.ioc.poll();
  while (s.received == before && !s.closed && !s.closing && !s.stopAsked) {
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
  return state_->closed || state_->closing || state_->stopAsked ||
         state_->flooded;
}

void WebConnection::Close(uint16_t code) {
  State& s = *state_;
  s.GiveBackPlace();
  if (s.flooded) code = kFloodCode;
  if (s.stopAsked) code = kServerStoppedCode;
  if (s.session && !s.closed) {
    if (!s.closing) {
      beast::get_lowest_layer(s.ws).rate_policy().Drain();
      s.ws.async_close(static_cast<websocket::close_code>(code),
                       [&s](beast::error_code) { s.closed = true; });
    }
    s.closing = true;
    // The page's answer is waited for a moment at most.
    s.RunUntil(s.closed, NowMs() + kCloseWaitMs);
    s.closed = true;
  }
  // A read still under way finishes what it began: for a message too big,
  // the close frame that tells the page so.
  if (s.session) s.RunUntil(s.readIdle, NowMs() + kCloseWaitMs);
  // What the page still sends is read and dropped until it closes too: a
  // socket closed with unread data is reset, and a reset can cost the
  // page the close frame that says why the session ended.
  auto& socket = beast::get_lowest_layer(s.ws).socket();
  if (!socket.is_open()) return;
  const int fd = socket.native_handle();
  shutdown(fd, SHUT_WR);
  const int64_t end = NowMs() + kCloseWaitMs;
  char sink[4096];
  for (int64_t left; (left = end - NowMs()) > 0;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    const ssize_t n = recv(fd, sink, sizeof sink, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
  }
}

}  // namespace kq::serve
