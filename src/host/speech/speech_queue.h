// A thread that hands batches of utterances to a speech back end, behind a
// queue that the program's own thread never waits on. A back end that
// stays stuck in a call is given up: later batches are dropped, and at the
// end the thread is left behind instead of being waited for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kq {

class SpeechBackend {
 public:
  virtual ~SpeechBackend() = default;
  // On the speech thread, first: false when there is nothing to speak to.
  virtual bool Open() = 0;
  // On the speech thread: say `utterances`, cutting short what is still
  // being said.
  virtual void Speak(const std::vector<std::string>& utterances) = 0;
  // On the speech thread, last (not called when Open failed).
  virtual void Close() = 0;
  // On the speech thread, every so often while no batch waits: find out
  // whether the server or socket is still there (or back).
  virtual void Check() {}
  // On the speech thread, after each call: whether the last call found the
  // server or socket there.
  virtual bool Reachable() const { return true; }
};

class SpeechQueue {
 public:
  // A call into the back end that has not returned after this long counts
  // as stuck.
  static constexpr int64_t kStuckMs = 1500;
  static constexpr size_t kMaxBatches = 1024;
  // How often the back end is checked while nothing is said.
  static constexpr int kCheckEveryMs = 1000;

  explicit SpeechQueue(std::unique_ptr<SpeechBackend> backend);
  ~SpeechQueue();  // Finish(0) unless finished
  SpeechQueue(const SpeechQueue&) = delete;
  SpeechQueue& operator=(const SpeechQueue&) = delete;

  // Waits up to `waitMs` for the back end's Open. False when it failed or
  // did not answer in time; the queue is then given up.
  bool Opened(int waitMs);
  // Queues a batch; when the queue is full the oldest batch goes. Never
  // blocks.
  void Push(std::vector<std::string> batch);
  // Lets the thread say what is queued and close the back end, waiting up
  // to `waitMs` for it; a thread still busy then is left behind.
  void Finish(int waitMs);
  // Whether the back end was given up (stuck, failed or too slow to open).
  bool Lost() const;
  // Whether the back end's server or socket was there when last used or
  // checked (and the back end is not given up).
  bool Reachable() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  bool finished_ = false;
};

}  // namespace kq
