// A process locked down as a session is: what it may still do, and what
// it may not, tried in a child so that the test's own process stays free.
#include "serve/session_confinement.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kq::serve {
namespace {

// Runs `probe` in a child locked down first; its exit code (0: all held).
template <typename Probe>
int InLockedChild(Probe probe) {
  const pid_t child = fork();
  if (child == 0) {
    if (!LockDownSession()) _exit(100);
    _exit(probe());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

bool Refused(int result) { return result < 0 && errno == EPERM; }

TEST(SessionConfinementTest, ALockedSessionKeepsItsSocketAndReachesNothingElse) {
  if (!SessionsFiltered()) GTEST_SKIP() << "this build serves without the filter";
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const pid_t parent = getpid();
  const int code = InLockedChild([&] {
    int failed = 0;
    // Its own connection, time and memory, as a run needs them.
    int on = 1;
    if (write(pair[0], "k", 1) != 1) failed |= 1 << 0;
    if (ioctl(pair[0], FIONBIO, &on) != 0) failed |= 1 << 1;
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) failed |= 1 << 2;
    if (kill(getpid(), 0) != 0) failed |= 1 << 3;
    // Nothing of anyone else's, no file, no new socket, no program.
    if (!Refused(kill(parent, 0))) failed |= 1 << 4;
    if (!Refused(open("/dev/null", O_RDONLY))) failed |= 1 << 5;
    if (!Refused(socket(AF_INET, SOCK_STREAM, 0))) failed |= 1 << 6;
    if (!Refused(ioctl(pair[0], TIOCSTI, "x"))) failed |= 1 << 8;
    const pid_t forked = fork();
    if (forked == 0) _exit(0);
    if (!Refused(forked)) failed |= 1 << 9;
    // Last: a program started in its place would end the child with 1.
    char* const argv[] = {const_cast<char*>("false"), nullptr};
    if (!Refused(execv("/bin/false", argv))) failed |= 1 << 7;
    return failed;
  });
  EXPECT_EQ(code, 0) << "failed checks, as bits";
  char got = 0;
  EXPECT_EQ(read(pair[1], &got, 1), 1);
  EXPECT_EQ(got, 'k');
  close(pair[0]);
  close(pair[1]);
}

}  // namespace
}  // namespace kq::serve
