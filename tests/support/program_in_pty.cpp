/*
 * Runs the program under test as a child process on the slave side of a pseudo-terminal while the
 * test holds the master side. Type writes keys to the master, and Read moves whatever is waiting
 * there into output_, which Shows and Count search. output_ is never cleared, so a search also
 * finds text that arrived before the call.
 */
#include "support/program_in_pty.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace kq::test {

ProgramInPty::ProgramInPty(
    const std::vector<std::string>& args,
    const std::vector<std::pair<std::string, std::string>>& environment,
    int cols, int rows) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(master_);
  unlockpt(master_);
  Resize(cols, rows);
  const std::string slave = ptsname(master_);
  pid_ = fork();
  if (pid_ == 0) {
    // TIOCSCTTY needs a session leader without a controlling terminal, so the new session must
    // come before the ioctl.
    setsid();
    const int fd = open(slave.c_str(), O_RDWR);
    ioctl(fd, TIOCSCTTY, 0);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    setenv("TERM", "xterm", 1);
    for (const auto& [name, value] : environment)
      setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(KEYQUILL_PROGRAM)};
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(KEYQUILL_PROGRAM, argv.data());
    // Reached only if execv fails; _exit keeps the child from running the test process's exit
    // handlers.
    _exit(127);
  }
}

ProgramInPty::~ProgramInPty() {
  Kill();
  close(master_);
}

void ProgramInPty::Kill() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    exited_ = true;
  }
}

void ProgramInPty::Type(const std::string& bytes) {
  ASSERT_EQ(write(master_, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
}

bool ProgramInPty::Shows(const std::string& text) {
  return Eventually([&] {
    Read();
    return output_.find(text) != std::string::npos;
  });
}

size_t ProgramInPty::Count(const std::string& text) {
  Read();
  size_t n = 0;
  for (size_t at = output_.find(text); at != std::string::npos;
       at = output_.find(text, at + 1))
    ++n;
  return n;
}

void ProgramInPty::Resize(int cols, int rows) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &ws);
}

int ProgramInPty::ExitStatus() {
  int status = -1;
  if (!Eventually([&] {
        // Draining the output while waiting keeps the program from blocking on a full terminal
        // buffer and so never ending.
        Read();
        return waitpid(pid_, &status, WNOHANG) == pid_;
      }))
    return -1;
  // The child is now reaped, so Kill must not signal a pid the system may reuse.
  exited_ = true;
  return status;
}

void ProgramInPty::Read() {
  pollfd p{master_, POLLIN, 0};
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    output_.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace kq::test
