#include "host/terminal/tty_guard.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace kq::tty {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                 SIGABRT, SIGTRAP, SIGSYS};
// Signals nobody sends this program on purpose whose default action still
// ends it (the real-time signals are added at run time).
constexpr int kOtherEndingSignals[] = {SIGUSR1,   SIGUSR2,   SIGALRM, SIGXCPU,
                                       SIGXFSZ,   SIGVTALRM, SIGPROF, SIGIO,
                                       SIGSTKFLT, SIGPWR};
constexpr int kNoticeSignals[] = {SIGWINCH, SIGCONT};

// Everything a handler touches, ready before the handlers go in.
int g_inFd = -1;
int g_outFd = -1;
termios g_saved{};
termios g_raw{};
volatile sig_atomic_t g_active = 0;
int g_wake[2] = {-1, -1};
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_wasRestored = 0;

// Two buffers for the exit sequence, so that a handler always finds a
// complete one while the other is being rewritten.
struct ExitBytes {
  char bytes[kMaxExitBytes];
  size_t size;
  char onSignal[kMaxExitBytes];
  size_t onSignalSize;
};
ExitBytes g_exit[2];
std::atomic<int> g_exitIndex{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The handlers found, by signal number, to put back on the way out.
struct sigaction g_old[NSIG];
bool g_installed[NSIG];

void WriteAll(int fd, const char* p, size_t n) {
  for (int tries = 0; n > 0 && tries < 64;) {
    const ssize_t w = write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      ++tries;
    } else {
      return;
    }
  }
}

enum class Way { Orderly, BySignal };

// Async-signal-safe: exit bytes, then the mode as found, unread input gone.
void RestoreTerminal(Way way) {
  const ExitBytes& e = g_exit[g_exitIndex.load()];
  WriteAll(g_outFd, e.bytes, e.size);
  if (way == Way::BySignal) WriteAll(g_outFd, e.onSignal, e.onSignalSize);
  tcsetattr(g_inFd, TCSAFLUSH, &g_saved);
}

void OnTermination(int sig) {
  if (g_active) RestoreTerminal(Way::BySignal);
  _exit(128 + sig);
}

// The handler goes back to the default action (SA_RESETHAND); raising the
// signal again delivers it as soon as this handler returns, so the process
// ends as that signal would have ended it. A fault repeats anyway when the
// faulting instruction runs again.
void OnFatal(int sig) {
  const int saved = errno;
  if (g_active) RestoreTerminal(Way::BySignal);
  g_active = 0;
  raise(sig);
  errno = saved;
}

void Wake() {
  const char byte = 1;
  if (g_wake[1] >= 0) {
    [[maybe_unused]] ssize_t w = write(g_wake[1], &byte, 1);
  }
}

void OnNotice(int sig) {
  const int saved = errno;
  if (sig == SIGWINCH) g_resized = 1;
  if (sig == SIGCONT) g_continued = 1;
  Wake();
  errno = saved;
}

// Stop request from outside: give the terminal back, stop, and on the way
// back in let the host put its mode and screen back (through SIGCONT).
void OnStop(int) {
  const int saved = errno;
  if (g_active) RestoreTerminal(Way::BySignal);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction mine {};
  sigaction(SIGTSTP, &dfl, &mine);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(SIGTSTP);
  // Continued.
  sigaction(SIGTSTP, &mine, nullptr);
  g_wasRestored = 1;
  g_continued = 1;
  Wake();
  errno = saved;
}

enum class Kind { Termination, Fatal, Stop, Notice, Ignore };

void InstallOne(int sig, Kind kind) {
  if (sig <= 0 || sig >= NSIG || g_installed[sig]) return;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  switch (kind) {
    case Kind::Termination:
      sa.sa_handler = OnTermination;
      sigfillset(&sa.sa_mask);
      break;
    case Kind::Fatal:
      sa.sa_handler = OnFatal;
      sa.sa_flags = SA_RESETHAND;
      break;
    case Kind::Stop:
      sa.sa_handler = OnStop;
      break;
    case Kind::Notice:
      sa.sa_handler = OnNotice;
      sa.sa_flags = SA_RESTART;
      break;
    case Kind::Ignore:
      sa.sa_handler = SIG_IGN;
      break;
  }
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0) return;
  // A signal the caller chose to ignore (nohup, say) stays ignored; faults
  // cannot be ignored in any useful way.
  if (old.sa_handler == SIG_IGN && kind != Kind::Fatal) return;
  g_installed[sig] = sigaction(sig, &sa, &g_old[sig]) == 0;
}

void Install() {
  for (int sig : kTerminationSignals) InstallOne(sig, Kind::Termination);
  for (int sig : kCrashSignals) InstallOne(sig, Kind::Fatal);
  for (int sig : kOtherEndingSignals) InstallOne(sig, Kind::Fatal);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) InstallOne(sig, Kind::Fatal);
  for (int sig : kNoticeSignals) InstallOne(sig, Kind::Notice);
  InstallOne(SIGTSTP, Kind::Stop);
  // A write to a closed pipe or socket fails with EPIPE where it is made
  // instead of ending the program with the terminal raw.
  InstallOne(SIGPIPE, Kind::Ignore);
}

void Uninstall() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (g_installed[sig]) sigaction(sig, &g_old[sig], nullptr);
    g_installed[sig] = false;
  }
}

}  // namespace

bool Enter(int inFd, int outFd, std::string& error) {
  if (g_active) {
    error = "the terminal is already in use";
    return false;
  }
  if (tcgetattr(inFd, &g_saved) != 0) {
    error =
        std::string("cannot read the terminal mode: ") + std::strerror(errno);
    return false;
  }
  g_raw = g_saved;
  g_raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                     IXON | IXOFF | IXANY | INPCK);
  g_raw.c_oflag &= ~OPOST;
  g_raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  g_raw.c_cflag &= ~(CSIZE | PARENB);
  g_raw.c_cflag |= CS8;
  g_raw.c_cc[VMIN] = 1;
  g_raw.c_cc[VTIME] = 0;

  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    g_wake[0] = g_wake[1] = -1;
    return false;
  }
  g_inFd = inFd;
  g_outFd = outFd;
  g_exit[0].size = g_exit[1].size = 0;
  g_exit[0].onSignalSize = g_exit[1].onSignalSize = 0;
  g_resized = 0;
  g_continued = 0;

  // Handlers first, so that no signal finds the raw mode without them.
  g_active = 1;
  Install();
  if (tcsetattr(inFd, TCSAFLUSH, &g_raw) != 0) {
    error =
        std::string("cannot set the terminal mode: ") + std::strerror(errno);
    g_active = 0;
    Uninstall();
    return false;
  }
  return true;
}

const termios& Saved() { return g_saved; }

void SetInterruptKey(bool on) {
  if (!g_active) return;
  if (on) {
    g_raw.c_lflag |= ISIG;
    g_raw.c_cc[VINTR] = g_saved.c_cc[VINTR] != _POSIX_VDISABLE
                            ? g_saved.c_cc[VINTR]
                            : static_cast<cc_t>(3);
    g_raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    g_raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  } else {
    g_raw.c_lflag &= ~ISIG;
  }
  tcsetattr(g_inFd, TCSANOW, &g_raw);
}

void Reapply() {
  if (g_active) tcsetattr(g_inFd, TCSANOW, &g_raw);
}

void SetExitSequence(std::string_view bytes, std::string_view onSignal) {
  const int next = 1 - g_exitIndex.load();
  ExitBytes& e = g_exit[next];
  e.size = std::min(bytes.size(), kMaxExitBytes);
  std::copy_n(bytes.data(), e.size, e.bytes);
  e.onSignalSize = std::min(onSignal.size(), kMaxExitBytes);
  std::copy_n(onSignal.data(), e.onSignalSize, e.onSignal);
  g_exitIndex.store(next);
}

void Leave() {
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  if (g_active) {
    RestoreTerminal(Way::Orderly);
    g_active = 0;
    Uninstall();
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

int WakeFd() { return g_wake[0]; }

Pending TakePending() {
  // Drain first: a signal that comes after this leaves a byte for poll.
  char drain[64];
  while (g_wake[0] >= 0 && read(g_wake[0], drain, sizeof drain) > 0) {
  }
  Pending p;
  p.resized = g_resized != 0;
  p.continued = g_continued != 0;
  p.wasRestored = g_wasRestored != 0;
  g_resized = 0;
  g_continued = 0;
  g_wasRestored = 0;
  return p;
}

}  // namespace kq::tty
