// The program itself in a pseudo-terminal (80 x 25 unless asked otherwise),
// for the tests that run it against a real server beside it.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace kq::test {

// Polls `done` every 10 ms for at most `seconds` (a bound against a hang,
// not a measurement).
template <typename F>
bool Eventually(F done, int seconds = 10) {
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class ProgramInPty {
 public:
  // Starts the program with `args`, TERM=xterm and `environment` added.
  ProgramInPty(
      const std::vector<std::string>& args,
      const std::vector<std::pair<std::string, std::string>>& environment,
      int cols = 80, int rows = 25);
  ~ProgramInPty();  // SIGKILL unless it has ended
  ProgramInPty(const ProgramInPty&) = delete;
  ProgramInPty& operator=(const ProgramInPty&) = delete;

  void Type(const std::string& bytes);
  // Reads the program's output until it holds `text` (at most 10 s).
  bool Shows(const std::string& text);
  // What it has written so far.
  const std::string& Output() {
    Read();
    return output_;
  }
  // How often the program's output so far holds `text`.
  size_t Count(const std::string& text);
  // The terminal's new size; the program hears of it by SIGWINCH.
  void Resize(int cols, int rows);
  // The exit status once the program has ended (at most 10 s), else -1.
  int ExitStatus();
  // Ends it with SIGKILL and waits for it.
  void Kill();

 private:
  void Read();
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string output_;
};

}  // namespace kq::test
