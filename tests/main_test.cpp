// The program itself, started with its options but without a terminal:
// options are read before the terminal is looked at, so a command line it
// takes ends with the not-a-terminal code 3 and one it refuses with 64.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct ProgramRun {
  // Stays -1 when the program did not exit by itself, for example when a signal ended it.
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Starts the program in a child process with its input from /dev/null and both outputs on pipes,
// gathers what it writes, then collects its exit code.
ProgramRun RunProgram(const std::vector<std::string>& args) {
  int out[2];
  int err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    std::vector<char*> argv{const_cast<char*>(KEYQUILL_PROGRAM)};
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(KEYQUILL_PROGRAM, argv.data());
    // Reached if execv failed. _exit skips the exit handlers and buffered output that the child
    // inherited from the test process.
    _exit(127);
  }
  // While the parent holds the write ends, the pipes do not report end of file and the loop below
  // would not see the program finish.
  close(out[1]);
  close(err[1]);
  ProgramRun run;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.err};
  int open = 2;
  // Both pipes are read in turn as data arrives, so the program cannot block on a full one while
  // the other is being waited for.
  while (open > 0 && poll(fds, 2, 10000) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        texts[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores a negative descriptor, so a finished pipe no longer wakes the loop.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

TEST(ProgramOptionsTest, EscapeDelayInTheSpaceFormIsTakenAndABadOneRefused) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  };
  const std::string notATerminal =
      "keyquill: standard input and output must be a terminal\n";
  // In the first case 150 must be taken as the value of the option before it, and the options
  // around the pair must still be accepted, to get as far as code 3.
  const Case cases[] = {
      {{"/NT", "--escape-delay", "150", "/MONO"}, 3, notATerminal},
      {{"--escape-delay", "abc"},
       64,
       "keyquill: --escape-delay takes 0 to 5000 milliseconds, not 'abc'\n"},
      {{"--escape-delay"},
       64,
       "keyquill: --escape-delay needs a value: 0 to 5000 milliseconds\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const ProgramRun run = RunProgram(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
