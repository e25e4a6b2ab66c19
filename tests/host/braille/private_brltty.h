// A private BRLTTY for the tests: its virtual ("vr") braille driver on a
// socket of its own, with a stand-in display on the other end that keeps
// every line of text and dots BRLTTY shows and sends it keys, and BrlAPI
// on a loopback port of its own with a key file of its own.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace kq::test {

class PrivateBrltty {
 public:
  static constexpr const char* kProgram = "/usr/bin/brltty";
  static constexpr int kCells = 40;

  struct Frame {
    std::chrono::steady_clock::time_point at;
    std::string text;                // as BRLTTY shows it, trailing blanks cut
    std::vector<std::string> cells;  // dot numbers per cell, "" for blank
  };

  static bool Installed();

  PrivateBrltty();  // Ready() says whether it came up with its display
  ~PrivateBrltty();
  PrivateBrltty(const PrivateBrltty&) = delete;
  PrivateBrltty& operator=(const PrivateBrltty&) = delete;

  bool Ready() const { return ready_; }
  // BRLAPI_HOST and BRLAPI_AUTH for a client.
  std::string Host() const;
  std::string Auth() const;

  // BRLTTY stopped (SIGTERM, its display still there), and started again
  // on the same port with the same display; Ready() says whether it is up.
  void Stop();
  void Restart();

  // Sends a line to BRLTTY as the display's key ("FWinRt", "Passdots 0x0B").
  void Press(const std::string& command);

  std::vector<Frame> Frames() const;
  size_t FrameCount() const;
  // The first frame from `from` on whose text starts with `prefix`; its
  // index, or -1.
  int Find(const std::string& prefix, size_t from = 0) const;
  Frame At(size_t index) const;

 private:
  void Launch();
  void ReadDisplay();

  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  int display_ = -1;
  bool ready_ = false;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<Frame> frames_;
};

}  // namespace kq::test
