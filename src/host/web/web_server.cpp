#include "host/web/web_server.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

namespace kq::web {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using local = asio::local::stream_protocol;

namespace {

// How long the connections' processes have to end in order after the
// server is told to stop, before they are killed.
constexpr auto kStopGrace = std::chrono::seconds(3);

bool ParsePort(std::string_view text, uint16_t& port) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

// Starts the connection's own process; -1 when it cannot be.
pid_t StartConnection(int fd, int controlFd, const std::string& program,
                      const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: the sockets on their descriptors, nothing else of the
  // server (dup2 clears close-on-exec on the copies).
  if (fd == kControlFd) {
    fd = fcntl(fd, F_DUPFD_CLOEXEC, kControlFd + 1);
    if (fd < 0) _exit(127);
  }
  if (controlFd == kConnectionFd) {
    controlFd = fcntl(controlFd, F_DUPFD_CLOEXEC, kControlFd + 1);
    if (controlFd < 0) _exit(127);
  }
  for (const auto& [from, to] :
       {std::pair{fd, kConnectionFd}, std::pair{controlFd, kControlFd}}) {
    if (from == to)
      fcntl(from, F_SETFD, 0);
    else if (dup2(from, to) < 0)
      _exit(127);
  }
  close_range(kControlFd + 1, ~0U, 0);
  // The server's own signal handling is not the child's.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execv("/proc/self/exe", argv.data());
  execv(program.c_str(), argv.data());
  _exit(127);
}

class Server {
 public:
  Server(asio::io_context& ioc, tcp::acceptor& acceptor,
         const ServerSettings& settings, std::string program,
         std::vector<std::string> args)
      : ioc_(ioc),
        acceptor_(acceptor),
        signals_(ioc, SIGCHLD, SIGINT, SIGTERM),
        stopTimer_(ioc),
        settings_(settings),
        program_(std::move(program)),
        args_(std::move(args)) {}

  int Run() {
    Accept();
    WatchSignals();
    ioc_.run();
    // Whatever did not end in time is killed, and every child reaped.
    for (auto& [pid, child] : children_) kill(pid, SIGKILL);
    for (auto& [pid, child] : children_) waitpid(pid, nullptr, 0);
    return exitCode_;
  }

 private:
  struct Child {
    std::unique_ptr<local::socket> control;
    char asked = 0;
    bool session = false;
  };

  void Accept() {
    acceptor_.async_accept(
        [this](boost::system::error_code ec, tcp::socket socket) {
          if (stopping_) return;
          if (!ec) Start(std::move(socket));
          if (ec != asio::error::operation_aborted) Accept();
        });
  }

  // Connections whose page has not opened its session yet.
  int ConnectionsBeforeSession() const {
    return static_cast<int>(children_.size()) - sessions_;
  }

  void Start(tcp::socket socket) {
    // Closed at once, unanswered: the page's own connections come again.
    if (ConnectionsBeforeSession() >= settings_.maxWaitingConnections) return;
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    const pid_t pid =
        StartConnection(socket.native_handle(), pair[1], program_, args_);
    close(pair[1]);
    if (pid <= 0) {
      close(pair[0]);
      return;
    }
    Child& child = children_[pid];
    child.control = std::make_unique<local::socket>(ioc_);
    child.control->assign(local(), pair[0], ignored);
    // The key goes first: the socket's buffer holds it whole.
    const std::string line = settings_.key + "\n";
    asio::write(*child.control, asio::buffer(line), ignored);
    Listen(pid);
    // The parent's copy of the connection closes with `socket`.
  }

  void Listen(pid_t pid) {
    Child& child = children_[pid];
    child.control->async_read_some(
        asio::buffer(&child.asked, 1),
        [this, pid](boost::system::error_code ec, size_t) {
          auto it = children_.find(pid);
          if (ec || it == children_.end()) return;
          Child& c = it->second;
          char answer = kSessionsFull;
          if (c.asked == kAskSession && !c.session &&
              sessions_ < settings_.maxSessions) {
            c.session = true;
            ++sessions_;
            answer = kSessionGranted;
          }
          boost::system::error_code ignored;
          asio::write(*c.control, asio::buffer(&answer, 1), ignored);
          Listen(pid);
        });
  }

  void WatchSignals() {
    signals_.async_wait([this](boost::system::error_code ec, int signal) {
      if (ec) return;
      if (signal == SIGCHLD) {
        Reap();
      } else if (!stopping_) {
        Stop(signal);
      }
      WatchSignals();
    });
  }

  // Every connection's process is asked to end (each closes its page's
  // session, saying why); the server ends when the last has, or when the
  // grace is over.
  void Stop(int signal) {
    stopping_ = true;
    exitCode_ = 128 + signal;
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    for (auto& [pid, child] : children_) kill(pid, SIGTERM);
    stopTimer_.expires_after(kStopGrace);
    stopTimer_.async_wait([this](boost::system::error_code ec) {
      if (!ec) ioc_.stop();
    });
    if (children_.empty()) ioc_.stop();
  }

  void Reap() {
    for (;;) {
      const pid_t pid = waitpid(-1, nullptr, WNOHANG);
      if (pid <= 0) break;
      auto it = children_.find(pid);
      if (it == children_.end()) continue;
      if (it->second.session) --sessions_;
      children_.erase(it);
    }
    if (stopping_ && children_.empty()) ioc_.stop();
  }

  asio::io_context& ioc_;
  tcp::acceptor& acceptor_;
  asio::signal_set signals_;
  asio::steady_timer stopTimer_;
  const ServerSettings& settings_;
  std::string program_;
  std::vector<std::string> args_;
  std::map<pid_t, Child> children_;
  int sessions_ = 0;
  bool stopping_ = false;
  int exitCode_ = 0;
};

// The host part of the address to open: this machine's name when the
// server listens on every address.
std::string PrintedHost(const tcp::endpoint& bound) {
  const asio::ip::address ip = bound.address();
  if (ip.is_unspecified()) {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) == 0 && name[0]) return name;
  }
  return ip.is_v6() ? "[" + ip.to_string() + "]" : ip.to_string();
}

}  // namespace

std::optional<ServeAddress> ParseServeAddress(std::string_view text) {
  ServeAddress address;
  if (text.empty()) return address;
  std::string_view host;
  std::string_view port;
  if (text.front() == '[') {
    const size_t close = text.find("]:");
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    // An IPv6 address goes in brackets, or its last group reads as a port.
    if (host.find(':') != std::string_view::npos) return std::nullopt;
  }
  if (!ParsePort(port, address.port)) return std::nullopt;
  boost::system::error_code ec;
  const asio::ip::address ip = asio::ip::make_address(std::string(host), ec);
  if (ec) return std::nullopt;
  address.host = std::string(host);
  address.loopback = ip.is_loopback();
  return address;
}

int RunServer(const ServerSettings& settings, const std::string& program,
              const std::vector<std::string>& connectionArgs) {
  const ServeAddress& address = settings.address;
  asio::io_context ioc;
  boost::system::error_code ec;
  const tcp::endpoint endpoint(asio::ip::make_address(address.host),
                               address.port);
  tcp::acceptor acceptor(ioc);
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::fprintf(stderr, "keyquill: cannot listen on %s port %u: %s\n",
                 address.host.c_str(), address.port, ec.message().c_str());
    return 1;
  }
  fcntl(acceptor.native_handle(), F_SETFD, FD_CLOEXEC);
  const tcp::endpoint bound = acceptor.local_endpoint();
  const std::string host = PrintedHost(bound);
  // The address with the key is the one to hand out; a key from a file
  // stays out of the output, which may be a log.
  if (settings.key.empty() || settings.keyFromFile) {
    std::printf("Keyquill is serving on http://%s:%u/%s\n", host.c_str(),
                bound.port(),
                settings.key.empty() ? "" : " (open it with ?key=CLASSKEY)");
  } else {
    std::printf("Keyquill is serving on http://%s:%u/?key=%s\n", host.c_str(),
                bound.port(), settings.key.c_str());
  }
  std::fflush(stdout);
  Server server(ioc, acceptor, settings, program, connectionArgs);
  return server.Run();
}

}  // namespace kq::web
