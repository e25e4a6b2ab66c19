#include "serve/supervisor.h"

#include <csignal>
#include <cstdio>
#include <list>
#include <map>
#include <memory>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include "serve/page_connection.h"
#include "serve/session_control.h"

namespace kq::serve {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using local = asio::local::stream_protocol;

namespace {

// How long the sessions' processes have to end in order after the
// server is told to stop, before they are killed.
constexpr auto kStopGrace = std::chrono::seconds(3);

// The lowest descriptor the moves below may leave alone: the server's end
// of a connection and of its control socket are first copied above the
// two fixed ones, so that placing one cannot close the other.
constexpr int kFirstFreeFd = kControlFd + 1;

int Above(int fd) {
  return fd >= kFirstFreeFd ? fd : fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeFd);
}

// Starts the session's own process with the connection and the control
// socket on their descriptors and nothing else of the server's; -1 when
// it cannot be. posix_spawn shares the server's memory until the exec
// (no copy of its page tables, however large it has grown), holds every
// signal meanwhile and gives the process default handling of all of
// them, so that no handler of the server's runs in it.
pid_t StartSessionProcess(int fd, int controlFd, const std::string& program,
                          const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int from = Above(fd);
  const int control = Above(controlFd);
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  if (from >= 0 && control >= 0 &&
      posix_spawn_file_actions_adddup2(&actions, from, kConnectionFd) == 0 &&
      posix_spawn_file_actions_adddup2(&actions, control, kControlFd) == 0 &&
      posix_spawn_file_actions_addclosefrom_np(&actions, kFirstFreeFd) == 0) {
    if (posix_spawn(&pid, "/proc/self/exe", &actions, &attributes,
                    argv.data(), environ) != 0 &&
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(),
                    environ) != 0)
      pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (from >= 0 && from != fd) close(from);
  if (control >= 0 && control != controlFd) close(control);
  return pid;
}

class Server {
 public:
  Server(asio::io_context& ioc, tcp::acceptor& acceptor,
         const ServerSettings& settings, RequestRules rules,
         std::string program, std::vector<std::string> args)
      : ioc_(ioc),
        acceptor_(acceptor),
        signals_(ioc, SIGCHLD, SIGINT, SIGTERM),
        stopTimer_(ioc),
        settings_(settings),
        rules_(std::move(rules)),
        program_(std::move(program)),
        args_(std::move(args)) {
    for (const std::string& proxy : settings.trustedProxies)
      trustedProxies_.push_back(asio::ip::make_address(proxy));
  }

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
  // A session's hold on one of the sessions' places.
  enum class Place { Held, GivenBack };

  struct Child {
    std::unique_ptr<local::socket> control;
    char said = 0;
    Place place = Place::Held;
  };

  void Accept() {
    acceptor_.async_accept(
        [this](boost::system::error_code ec, tcp::socket socket) {
          if (stopping_) return;
          if (!ec) Welcome(std::move(socket));
          if (ec != asio::error::operation_aborted) Accept();
        });
  }

  bool FromTrustedProxy(const tcp::socket& socket) const {
    if (trustedProxies_.empty()) return false;
    boost::system::error_code ec;
    const asio::ip::address peer = socket.remote_endpoint(ec).address();
    if (ec) return false;
    for (const asio::ip::address& proxy : trustedProxies_)
      if (peer == proxy) return true;
    return false;
  }

  void Welcome(tcp::socket socket) {
    boost::system::error_code ec;
    socket.set_option(tcp::no_delay(true), ec);
    // The connection that has waited longest makes room: a client that
    // holds connections open cannot keep a newer one out.
    waiting_.remove_if([](const auto& c) { return c.expired(); });
    if (static_cast<int>(waiting_.size()) >= settings_.maxWaitingConnections) {
      if (auto oldest = waiting_.front().lock()) oldest->Drop();
      waiting_.pop_front();
    }
    const bool trusted = FromTrustedProxy(socket);
    auto connection = std::make_shared<PageConnection>(
        std::move(socket), rules_, trusted,
        [this](tcp::socket& s, const std::string& upgrade) {
          return StartSession(s, upgrade);
        });
    waiting_.push_back(connection);
    connection->Run();
  }

  // A process for the session whose upgrade `upgrade` is; false when the
  // places are all held or the process cannot be started.
  bool StartSession(tcp::socket& socket, const std::string& upgrade) {
    if (stopping_ || sessions_ >= settings_.maxSessions) return false;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
      return false;
    boost::system::error_code ec;
    auto control = std::make_unique<local::socket>(ioc_);
    control->assign(local(), pair[0], ec);
    if (ec) {
      close(pair[0]);
      close(pair[1]);
      return false;
    }
    // From here `control` owns the server's end. The upgrade goes before
    // the process starts (the socket's buffer holds it whole), so that no
    // process waits for what could not be sent.
    asio::write(*control, asio::buffer(upgrade), ec);
    const pid_t pid = ec ? -1
                         : StartSessionProcess(socket.native_handle(), pair[1],
                                               program_, args_);
    close(pair[1]);
    if (pid <= 0) return false;
    children_[pid].control = std::move(control);
    ++sessions_;
    Listen(pid);
    // The server's copy of the connection closes with `socket`.
    socket.close(ec);
    return true;
  }

  // The control socket closes when the session has ended, or the process
  // has; nothing else comes on it.
  void Listen(pid_t pid) {
    Child& child = children_[pid];
    child.control->async_read_some(
        asio::buffer(&child.said, 1),
        [this, pid](boost::system::error_code ec, size_t) {
          auto it = children_.find(pid);
          if (it == children_.end()) return;
          if (ec)
            GiveBack(it->second);
          else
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

  // Every session's process is asked to end (each closes its page's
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
  const RequestRules rules_;
  std::vector<asio::ip::address> trustedProxies_;
  std::list<std::weak_ptr<PageConnection>> waiting_;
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
  const bool anyAddress = bound.address().is_unspecified();
  RequestRules rules{
      .key = settings.key,
      .hosts = AllowedHosts(bound.port(), address.host, anyAddress,
                            anyAddress ? host : "", settings.allowHosts)};
  Server server(ioc, acceptor, settings, std::move(rules), program,
                connectionArgs);
  return server.Run();
}

}  // namespace kq::serve
