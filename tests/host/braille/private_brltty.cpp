/*
 * Runs a BRLTTY process of its own in a temporary directory and plays the braille display for it
 * over a Unix socket. Launch forks the process, connects to the socket and starts a thread that
 * turns the lines BRLTTY sends into timestamped frames. The test's thread looks these up by index
 * or text prefix, with the frame list guarded by a mutex. Frames stay in the list across a
 * restart, so a caller notes the frame count before an action and searches from there.
 */
#include "host/braille/private_brltty.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "support/program_in_pty.h"

namespace kq::test {
namespace {

// BrlAPI's host "127.0.0.1:N" is TCP port 4101 + N.
constexpr int kBrlapiBasePort = 4101;

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// A loopback port free at the moment.
int FreePort() {
  // Port 0 in the zeroed address lets the kernel choose a port, which getsockname then reads back.
  // On failure the result is 0.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

// The quoted string after the first word of `line`.
std::string Quoted(const std::string& line) {
  const size_t open = line.find('"');
  const size_t close = line.rfind('"');
  // A line with a single quote mark has open equal to close and gives an empty string, as does one
  // with none.
  if (open == std::string::npos || close <= open) return {};
  return line.substr(open + 1, close - open - 1);
}

}  // namespace

bool PrivateBrltty::Installed() { return Exists(kProgram); }

PrivateBrltty::PrivateBrltty() {
  if (!Installed()) return;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "kq-brltty-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return;
  // mkdtemp has put the real name into the pattern. Set only now, dir_ stays empty on failure and
  // the destructor removes nothing.
  dir_ = pattern;
  {
    std::random_device random;
    std::ofstream key(dir_ + "/key");
    for (int i = 0; i < 8; ++i) key << std::hex << random();
  }
  chmod((dir_ + "/key").c_str(), 0600);
  port_ = FreePort();
  // BrlAPI's N must be at least 1 here, which also turns away the 0 of a failed FreePort.
  if (port_ <= kBrlapiBasePort) return;
  Launch();
}

void PrivateBrltty::Launch() {
  ready_ = false;
  // Taken before the fork, so that a "no screen" frame from an earlier run can't count as this
  // one's start.
  const size_t from = FrameCount();
  const std::string socket = dir_ + "/vr.sock";
  pid_ = fork();
  if (pid_ == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    const std::string api =
        "host=127.0.0.1:" + std::to_string(port_ - kBrlapiBasePort) +
        ",auth=keyfile:" + dir_ + "/key";
    const std::string device = "server:" + socket;
    // In the foreground, no configuration or preferences but its own, no
    // screen driver (no console needed) and no speech.
    execl(kProgram, kProgram, "-n", "-e", "-q", "-f", "/dev/null", "-F",
          (dir_ + "/prefs").c_str(), "-W", dir_.c_str(), "-U", dir_.c_str(),
          "-P", (dir_ + "/brltty.pid").c_str(), "-b", "vr", "-d",
          device.c_str(), "-x", "no", "-s", "no", "-A", api.c_str(), "-l",
          "info", "-L", (dir_ + "/brltty.log").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0 || !Eventually([&] { return Exists(socket); })) return;
  display_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for the zero byte that ends it in the zeroed address.
  if (socket.size() >= sizeof address.sun_path) return;
  socket.copy(address.sun_path, socket.size());
  if (connect(display_, reinterpret_cast<sockaddr*>(&address),
              sizeof address) != 0)
    return;
  Press("cells " + std::to_string(kCells));
  reader_ = std::thread([this] { ReadDisplay(); });
  // Up once BRLTTY shows its own screen on the display.
  ready_ = Eventually([&] { return Find("no screen", from) >= 0; });
}

void PrivateBrltty::Stop() {
  if (pid_ > 0) {
    // With its display still there, BRLTTY stops on SIGTERM (without one
    // it would wait for a display first).
    kill(pid_, SIGTERM);
    int status = 0;
    if (!Eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; },
                    3)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  // The shutdown ends the reader's blocked read, so the join returns. Closing comes last, so the
  // thread never reads from a descriptor number already given to something else.
  if (display_ >= 0) shutdown(display_, SHUT_RDWR);
  if (reader_.joinable()) reader_.join();
  if (display_ >= 0) close(display_);
  display_ = -1;
}

void PrivateBrltty::Restart() {
  Stop();
  // Launch takes the socket's existence as the sign that BRLTTY listens, so a leftover file would
  // end that wait too early.
  unlink((dir_ + "/vr.sock").c_str());
  Launch();
}

PrivateBrltty::~PrivateBrltty() {
  Stop();
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

std::string PrivateBrltty::Host() const {
  return "127.0.0.1:" + std::to_string(port_ - kBrlapiBasePort);
}

std::string PrivateBrltty::Auth() const { return "keyfile:" + dir_ + "/key"; }

void PrivateBrltty::Press(const std::string& command) {
  const std::string line = command + "\n";
  (void)!write(display_, line.data(), line.size());
}

void PrivateBrltty::ReadDisplay() {
  std::string pending, text;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(display_, buf, sizeof buf);
    if (n <= 0) return;
    pending.append(buf, static_cast<size_t>(n));
    // A read may end in the middle of a line; the rest stays in pending until its newline comes.
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // BRLTTY sends the text, then the dots, for each change.
      if (line.starts_with("Visual ")) {
        text = Quoted(line);
        // For a blank display find_last_not_of gives npos, and adding 1 wraps to 0, so the whole
        // text is erased.
        text.erase(text.find_last_not_of(' ') + 1);
      } else if (line.starts_with("Braille ")) {
        Frame f{std::chrono::steady_clock::now(), text, {}};
        // The added bar closes the last cell too: "1|78| " becomes the cells "1", "78" and "".
        std::string dots = Quoted(line) + "|";
        for (size_t at = 0, bar;
             (bar = dots.find('|', at)) != std::string::npos; at = bar + 1) {
          std::string cell = dots.substr(at, bar - at);
          f.cells.push_back(cell == " " ? "" : cell);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.push_back(std::move(f));
      }
    }
  }
}

std::vector<PrivateBrltty::Frame> PrivateBrltty::Frames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_;
}

size_t PrivateBrltty::FrameCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_.size();
}

// Returns a copy, since the reader may move the list's storage as it grows. An index out of range
// throws.
PrivateBrltty::Frame PrivateBrltty::At(size_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_.at(index);
}

// An empty prefix matches the first frame at or after from; a from past the end gives -1.
int PrivateBrltty::Find(const std::string& prefix, size_t from) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = from; i < frames_.size(); ++i)
    if (frames_[i].text.starts_with(prefix)) return static_cast<int>(i);
  return -1;
}

}  // namespace kq::test
