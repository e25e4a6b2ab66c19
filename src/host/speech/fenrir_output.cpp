#include "host/speech/fenrir_output.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/speech/fenrir_socket.h"
#include "host/speech/fenrir_users.h"

namespace kq {
namespace {

constexpr int kSendTimeoutMs = 1000;
constexpr int kDrainMs = 1000;
constexpr int kGuardianWaitMs = 1500;
// How long a copy waits for the last user before it to give the settings
// back (which takes at most one send).
constexpr int kLockWaitMs = 2 * kSendTimeoutMs;

class FenrirBackend : public SpeechBackend {
 public:
  explicit FenrirBackend(const sockaddr_un& address) : address_(address) {}
  bool Open() override { return true; }
  void Speak(const std::vector<std::string>& utterances) override {
    // Back after it was gone: a Fenrir started again reads the screen
    // again, so its reading goes off first.
    if (!reachable_) Check();
    if (reachable_)
      reachable_ = SendFenrirMessage(address_,
                                     FenrirOutput::SayMessage(utterances),
                                     kSendTimeoutMs, true);
  }
  void Close() override {}
  void Check() override {
    if (reachable_) {
      // Gone with its socket file; a socket that is still there is tried
      // with the next message.
      struct stat st {};
      reachable_ = lstat(address_.sun_path, &st) == 0;
      return;
    }
    reachable_ = SendFenrirMessage(address_, FenrirOutput::kReadingOff,
                                   kSendTimeoutMs, true);
  }
  bool Reachable() const override { return reachable_; }

 private:
  sockaddr_un address_;
  bool reachable_ = true;
};

// Gives Fenrir its settings back when this copy is the last to use the
// socket. Async-signal-safe.
void GiveSettingsBack(const sockaddr_un& address, int lockFd,
                      const char* lockPath) {
  if (!LastFenrirUser(lockFd)) return;
  SendFenrirMessage(address, FenrirOutput::kReset, kSendTimeoutMs, false);
  RemoveFenrirLock(lockFd, lockPath);
}

// Closes every descriptor from 3 up but `a` and `b` (either may be -1).
void CloseAllBut(int a, int b) {
  if (a > b) std::swap(a, b);
  unsigned from = 3;
  for (int keep : {a, b}) {
    if (keep < static_cast<int>(from)) continue;
    if (static_cast<unsigned>(keep) > from)
      close_range(from, static_cast<unsigned>(keep) - 1, 0);
    from = static_cast<unsigned>(keep) + 1;
  }
  close_range(from, ~0U, 0);
}

// The guardian, in the forked child: only system calls from here on. It
// holds the program's share of the socket's lock, which so outlives the
// program.
[[noreturn]] void RunGuardian(int readFd, const sockaddr_un& address,
                              int lockFd, const char* lockPath) {
  setsid();  // out of the terminal's process group and its signals
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU,
                  SIGPIPE, SIGWINCH, SIGCONT})
    sigaction(sig, &ignore, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Holds nothing of the program's: not the terminal, not the pipe's
  // other end (or the pipe would never close).
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
  }
  CloseAllBut(readFd, lockFd);
  char byte;
  for (;;) {
    const ssize_t n = read(readFd, &byte, 1);
    if (n > 0 || (n < 0 && errno == EINTR)) continue;
    break;  // end of file: the program has ended, one way or another
  }
  GiveSettingsBack(address, lockFd, lockPath);
  _exit(0);
}

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

std::string FenrirOutput::SayMessage(
    const std::vector<std::string>& utterances) {
  std::string message = "command say ";
  for (size_t i = 0; i < utterances.size(); ++i) {
    if (i > 0) message += '\n';
    message += utterances[i];
  }
  if (message.size() > kMaxMessageBytes) {
    size_t cut = kMaxMessageBytes;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80)
      --cut;
    message.resize(cut);
  }
  return message;
}

std::unique_ptr<FenrirOutput> FenrirOutput::Open(
    const std::vector<std::string>& sockets, const std::string& lockDir) {
  for (const std::string& path : sockets) {
    sockaddr_un address{};
    if (!FenrirAddress(path, address)) continue;
    // A user of the socket before the reading goes off, so that a last
    // user's reset cannot come after it.
    const std::string lockPath =
        lockDir.empty() ? "" : FenrirLockPath(lockDir, path);
    const int lockFd =
        lockPath.empty() ? -1 : JoinFenrirUsers(lockPath, kLockWaitMs);
    if (!SendFenrirMessage(address, kReadingOff, kSendTimeoutMs, true)) {
      if (LastFenrirUser(lockFd)) RemoveFenrirLock(lockFd, lockPath.c_str());
      if (lockFd >= 0) close(lockFd);
      continue;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      GiveSettingsBack(address, lockFd, lockPath.c_str());
      if (lockFd >= 0) close(lockFd);
      return nullptr;
    }
    const pid_t guardian = fork();
    if (guardian == 0) RunGuardian(fds[0], address, lockFd, lockPath.c_str());
    close(fds[0]);
    if (guardian < 0) {
      close(fds[1]);
      GiveSettingsBack(address, lockFd, lockPath.c_str());
      if (lockFd >= 0) close(lockFd);
      return nullptr;
    }
    // The guardian holds the lock now.
    if (lockFd >= 0) close(lockFd);
    std::unique_ptr<FenrirOutput> out(new FenrirOutput(path, fds[1], guardian));
    out->queue_ =
        std::make_unique<SpeechQueue>(std::make_unique<FenrirBackend>(address));
    return out;
  }
  return nullptr;
}

FenrirOutput::FenrirOutput(std::string path, int guardianPipe, pid_t guardian)
    : path_(std::move(path)),
      guardianPipe_(guardianPipe),
      guardian_(guardian) {}

FenrirOutput::~FenrirOutput() { Close(); }

void FenrirOutput::Speak(const std::vector<std::string>& utterances) {
  if (!closed_ && !utterances.empty()) queue_->Push(utterances);
}

bool FenrirOutput::Reachable() const { return queue_->Reachable(); }

bool FenrirOutput::SpeaksHighlight(bool afterDraw) const {
  // Fenrir reads the line the cursor moves to, but not when the cursor
  // arrives together with a list drawn anew: only that first one is sent.
  return afterDraw;
}

void FenrirOutput::Close() {
  if (closed_) return;
  closed_ = true;
  queue_->Finish(kDrainMs);
  close(guardianPipe_);
  // The guardian sends the reset now; wait for it, so that what the shell
  // prints next is read again.
  const int64_t until = NowMs() + kGuardianWaitMs;
  for (;;) {
    const pid_t r = waitpid(guardian_, nullptr, WNOHANG);
    if (r == guardian_ || (r < 0 && errno != EINTR)) break;
    if (NowMs() >= until) break;
    timespec pause{0, 2 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace kq
