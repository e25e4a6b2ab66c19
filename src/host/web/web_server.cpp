#include "host/web/web_server.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <set>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>

namespace kq::web {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// More connections than this at once are refused: each is a process.
constexpr size_t kMaxConnections = 64;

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
pid_t StartConnection(int fd, const std::string& program,
                      const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: the socket on its descriptor, nothing else of the server.
  if (fd != kConnectionFd) {
    if (dup2(fd, kConnectionFd) < 0) _exit(127);
  } else {
    fcntl(fd, F_SETFD, 0);
  }
  close_range(kConnectionFd + 1, ~0U, 0);
  execv("/proc/self/exe", argv.data());
  execv(program.c_str(), argv.data());
  _exit(127);
}

class Server {
 public:
  Server(asio::io_context& ioc, tcp::acceptor& acceptor, std::string program,
         std::vector<std::string> args)
      : ioc_(ioc),
        acceptor_(acceptor),
        signals_(ioc, SIGCHLD, SIGINT, SIGTERM),
        program_(std::move(program)),
        args_(std::move(args)) {}

  int Run() {
    Accept();
    WatchSignals();
    ioc_.run();
    return exitCode_;
  }

 private:
  void Accept() {
    acceptor_.async_accept(
        [this](boost::system::error_code ec, tcp::socket socket) {
          if (!ec) Start(std::move(socket));
          if (ec != asio::error::operation_aborted) Accept();
        });
  }

  void Start(tcp::socket socket) {
    if (children_.size() >= kMaxConnections) return;  // closed at once
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    const pid_t pid = StartConnection(socket.native_handle(), program_, args_);
    if (pid > 0) children_.insert(pid);
    // The parent's copy closes with `socket`.
  }

  void WatchSignals() {
    signals_.async_wait([this](boost::system::error_code ec, int signal) {
      if (ec) return;
      if (signal == SIGCHLD) {
        Reap();
        WatchSignals();
        return;
      }
      for (pid_t pid : children_) kill(pid, SIGTERM);
      exitCode_ = 128 + signal;
      acceptor_.close();
      ioc_.stop();
    });
  }

  void Reap() {
    for (;;) {
      const pid_t pid = waitpid(-1, nullptr, WNOHANG);
      if (pid <= 0) return;
      children_.erase(pid);
    }
  }

  asio::io_context& ioc_;
  tcp::acceptor& acceptor_;
  asio::signal_set signals_;
  std::string program_;
  std::vector<std::string> args_;
  std::set<pid_t> children_;
  int exitCode_ = 0;
};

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
  }
  if (!ParsePort(port, address.port)) return std::nullopt;
  boost::system::error_code ec;
  const asio::ip::address ip = asio::ip::make_address(std::string(host), ec);
  // Served on this machine only: nothing here is safe beyond it yet.
  if (ec || !ip.is_loopback()) return std::nullopt;
  address.host = std::string(host);
  return address;
}

int RunServer(const ServeAddress& address, const std::string& program,
              const std::vector<std::string>& connectionArgs) {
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
  const std::string host = bound.address().is_v6()
                               ? "[" + bound.address().to_string() + "]"
                               : bound.address().to_string();
  std::printf("Keyquill is serving on http://%s:%u/\n", host.c_str(),
              bound.port());
  std::fflush(stdout);
  Server server(ioc, acceptor, program, connectionArgs);
  return server.Run();
}

}  // namespace kq::web
