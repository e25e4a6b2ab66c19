#include "serve/session_confinement.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kq::serve {

namespace {

#if defined(__x86_64__)
constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t kArch = 0;  // calls not known here: the unit's filter only
#endif

// The calls a running session makes: its socket and the event loop's
// descriptors, memory, time, signals to itself, and its end. Whatever
// opened or made a descriptor has done so before the filter comes.
constexpr long kAllowed[] = {
    SYS_read, SYS_write, SYS_readv, SYS_writev, SYS_close, SYS_shutdown,
    SYS_sendmsg, SYS_recvmsg, SYS_sendto, SYS_recvfrom, SYS_setsockopt,
    SYS_getsockopt, SYS_getsockname, SYS_getpeername, SYS_fcntl,
    SYS_ppoll, SYS_epoll_pwait, SYS_epoll_ctl, SYS_timerfd_settime,
    SYS_timerfd_gettime, SYS_lseek, SYS_fstat, SYS_newfstatat,
    SYS_mmap, SYS_munmap, SYS_mremap, SYS_mprotect, SYS_madvise, SYS_brk,
    SYS_futex, SYS_sched_yield, SYS_getrandom, SYS_getpid, SYS_gettid,
    SYS_clock_gettime, SYS_clock_getres, SYS_gettimeofday,
    SYS_clock_nanosleep, SYS_nanosleep, SYS_rt_sigaction,
    SYS_rt_sigprocmask, SYS_rt_sigreturn, SYS_sigaltstack,
    SYS_restart_syscall, SYS_exit, SYS_exit_group,
#ifdef SYS_poll
    SYS_poll,
#endif
#ifdef SYS_epoll_wait
    SYS_epoll_wait,
#endif
};

// A sanitizer's runtime makes calls of its own that a session never makes
// (a pipe to test whether memory can be read, threads and tracing for the
// leak check at exit): a sanitizer build serves without the filter.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
#else
constexpr bool kSanitizerBuild = false;
#endif

constexpr uint32_t kAllow = SECCOMP_RET_ALLOW;
constexpr uint32_t kRefuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);

sock_filter Load(uint32_t offset) {
  return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset);
}
sock_filter Return(uint32_t action) { return BPF_STMT(BPF_RET | BPF_K, action); }
sock_filter SkipUnlessEqual(uint32_t value, uint8_t skip) {
  return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, skip);
}
// The low half of a call's argument: enough for an int, on the
// little-endian machines this knows.
uint32_t ArgumentOffset(int index) {
  return offsetof(seccomp_data, args) + 8 * static_cast<uint32_t>(index);
}

// Call `nr` is allowed when its argument `index` is one of `values`, and
// refused otherwise.
void AllowWhen(std::vector<sock_filter>& program, long nr, int index,
               const std::vector<uint32_t>& values) {
  const auto size = static_cast<uint8_t>(2 + 2 * values.size());
  program.push_back(SkipUnlessEqual(static_cast<uint32_t>(nr), size));
  program.push_back(Load(ArgumentOffset(index)));
  for (const uint32_t value : values) {
    program.push_back(SkipUnlessEqual(value, 1));
    program.push_back(Return(kAllow));
  }
  program.push_back(Return(kRefuse));
}

std::vector<sock_filter> SessionFilter() {
  const auto self = static_cast<uint32_t>(getpid());
  std::vector<sock_filter> program = {
      // A call of another machine's numbering is not a session's.
      Load(offsetof(seccomp_data, arch)),
      SkipUnlessEqual(kArch, 1),
      BPF_STMT(BPF_JMP | BPF_JA, 1),
      Return(SECCOMP_RET_KILL_PROCESS),
      Load(offsetof(seccomp_data, nr)),
  };
#if defined(__x86_64__)
  // The x32 calls, numbered above this bit, are not a session's either.
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000, 0, 1));
  program.push_back(Return(kRefuse));
#endif
  for (const long nr : kAllowed) {
    program.push_back(SkipUnlessEqual(static_cast<uint32_t>(nr), 1));
    program.push_back(Return(kAllow));
  }
  // Signals to itself only (0: its own group, which is itself alone).
  AllowWhen(program, SYS_kill, 0, {self, 0});
  AllowWhen(program, SYS_tgkill, 0, {self});
  AllowWhen(program, SYS_tkill, 0, {self});
  // The event loop makes its sockets non-blocking; no other control of a
  // device (a terminal's, say) is a session's.
  AllowWhen(program, SYS_ioctl, 1, {FIONBIO, FIONREAD});
  program.push_back(Return(kRefuse));
  return program;
}

}  // namespace

bool ConfineSession() {
  bool done = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
  done = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && done;
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return false;
  for (int fd = 0; fd <= 2; ++fd) done = dup2(null, fd) == fd && done;
  if (null > 2) close(null);
  // Started by the server, the process leads no group, so this succeeds.
  done = setsid() >= 0 && done;
  // When memory runs out, a session is ended before its server; where
  // the score cannot be raised the session is still served.
  const int score = open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
  if (score >= 0) {
    [[maybe_unused]] const ssize_t written = write(score, "500", 3);
    close(score);
  }
  return done;
}

bool SessionsFiltered() { return kArch != 0 && !kSanitizerBuild; }

bool LockDownSession() {
  if (!SessionsFiltered()) return true;
  // The local time zone, read once, now while files may still be opened.
  tzset();
  const std::vector<sock_filter> program = SessionFilter();
  if (program.size() > USHRT_MAX) return false;
  const sock_fprog filter{static_cast<unsigned short>(program.size()),
                          const_cast<sock_filter*>(program.data())};
  return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0 ||
         errno == EINVAL;
}

}  // namespace kq::serve
