#include "serve/supervisor.h"

#include <csignal>
#include <cstdio>
#include <map>
#include <memory>

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include "serve/session_control.h"

namespace kq::serve {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using local = asio::local::stream_protocol;

namespace {

// How long the connections' processes have to end in order after the
// server is told to stop, before they are killed.
constexpr auto kStopGrace = std::chrono::seconds(3);

// In the child between fork and exec: the connection and the control
// socket on their descriptors, nothing else of the server (dup2 clears
// close-on-exec on the copies). False when a descriptor cannot be moved.
bool PlaceDescriptors(int fd, int controlFd) {
  if (fd == kControlFd) {
    fd = fcntl(fd, F_DUPFD_CLOEXEC, kControlFd + 1);
    if (fd < 0) return false;
  }
  if (controlFd == kConnectionFd) {
    controlFd = fcntl(controlFd, F_DUPFD_CLOEXEC, kControlFd + 1);
    if (controlFd < 0) return false;
  }
  for (const auto& [from, to] :
       {std::pair{fd, kConnectionFd}, std::pair{controlFd, kControlFd}}) {
    if (from == to)
      fcntl(from, F_SETFD, 0);
    else if (dup2(from, to) < 0)
      return false;
  }
  close_range(kControlFd + 1, ~0U, 0);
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
  // Every signal is held from before the fork until the child has its
  // default handling back: one that came in between would run the
  // server's handler in the child, which writes to the event loop's pipe,
  // shared with the server, and would look to it like its own signal.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t pid = fork();
  if (pid != 0) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return pid;
  }
  if (!PlaceDescriptors(fd, controlFd)) _exit(127);
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal)
    sigaction(signal, &defaults, nullptr);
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
  // A connection's hold on one of the sessions' places.
  enum class Place { None, Held, GivenBack };

  struct Child {
    std::unique_ptr<local::socket> control;
    char said = 0;
    Place place = Place::None;
  };

  void Accept() {
    acceptor_.async_accept(
        [this](boost::system::error_code ec, tcp::socket socket) {
          if (stopping_) return;
          if (!ec) Start(std::move(socket));
          if (ec != asio::error::operation_aborted) Accept();
        });
  }

  // Page loads, connections that ask for nothing, and sessions' processes
  // still closing their connection.
  int ConnectionsOutsideSessions() const {
    return static_cast<int>(children_.size()) - sessions_;
  }

  void Start(tcp::socket socket) {
    // Closed at once, unanswered: the page's own connections come again.
    if (ConnectionsOutsideSessions() >= settings_.maxWaitingConnections)
      return;
    boost::system::error_code ec;
    socket.set_option(tcp::no_delay(true), ec);
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    auto control = std::make_unique<local::socket>(ioc_);
    control->assign(local(), pair[0], ec);
    if (ec) {
      close(pair[0]);
      close(pair[1]);
      return;
    }
    // From here `control` owns the server's end. The key goes before the
    // process starts (the socket's buffer holds it whole), so that no
    // process waits for a key that could not be sent.
    const std::string line = settings_.key + "\n";
    asio::write(*control, asio::buffer(line), ec);
    const pid_t pid =
        ec ? -1
           : StartConnection(socket.native_handle(), pair[1], program_, args_);
    close(pair[1]);
    if (pid <= 0) return;
    children_[pid].control = std::move(control);
    Listen(pid);
    // The parent's copy of the connection closes with `socket`.
  }

  void Listen(pid_t pid) {
    Child& child = children_[pid];
    child.control->async_read_some(
        asio::buffer(&child.said, 1),
        [this, pid](boost::system::error_code ec, size_t) {
          auto it = children_.find(pid);
          if (it == children_.end()) return;
          Child& c = it->second;
          // The control socket closes when the session has ended, or the
          // process has.
          if (ec) {
            GiveBack(c);
            return;
          }
          if (c.said == kAskSession) {
            const bool granted =
                c.place == Place::None && sessions_ < settings_.maxSessions;
            if (granted) {
              c.place = Place::Held;
              ++sessions_;
            }
            const char answer = granted ? kSessionGranted : kSessionsFull;
            boost::system::error_code ignored;
            asio::write(*c.control, asio::buffer(&answer, 1), ignored);
          }
          Listen(pid);
        });
  }

  void GiveBack(Child& child) {
    if (child.place == Place::Held) --sessions_;
    child.place = Place::GivenBack;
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
      GiveBack(it->second);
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
  int sessions_ = 0;  // places held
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

}  // namespace kq::serve
