#include "host/speech/speech_queue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace kq {
namespace {

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

struct SpeechQueue::State {
  std::unique_ptr<SpeechBackend> backend;
  std::mutex mutex;  // never held across a back-end call
  std::condition_variable changed;
  std::deque<std::vector<std::string>> batches;
  bool finishing = false;
  bool done = false;    // the thread has finished
  int openResult = -1;  // -1 not yet, 0 failed, 1 open
  std::atomic<bool> lost{false};
  std::atomic<bool> reachable{true};
  std::atomic<int64_t> busySince{0};  // 0 while not in a back-end call

  void Run() {
    busySince = SteadyMs();
    const bool open = backend->Open();
    busySince = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      openResult = open ? 1 : 0;
    }
    changed.notify_all();
    if (open) {
      for (;;) {
        std::vector<std::string> batch;
        {
          std::unique_lock<std::mutex> lock(mutex);
          const bool woken = changed.wait_for(
              lock, std::chrono::milliseconds(kCheckEveryMs),
              [&] { return finishing || !batches.empty(); });
          if (!woken) {
            lock.unlock();
            if (lost) continue;
            busySince = SteadyMs();
            backend->Check();
            reachable = backend->Reachable();
            busySince = 0;
            continue;
          }
          if (batches.empty()) break;
          batch = std::move(batches.front());
          batches.pop_front();
        }
        if (lost) continue;  // given up: drop what is left
        busySince = SteadyMs();
        backend->Speak(batch);
        reachable = backend->Reachable();
        busySince = 0;
      }
      busySince = SteadyMs();
      backend->Close();
      busySince = 0;
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    changed.notify_all();
  }
};

SpeechQueue::SpeechQueue(std::unique_ptr<SpeechBackend> backend)
    : state_(std::make_shared<State>()) {
  state_->backend = std::move(backend);
  // A peer that went away must not end the program with SIGPIPE: the
  // speech thread (and any thread its library starts) blocks it, so a
  // write to a closed socket just fails.
  sigset_t pipe, old;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  std::shared_ptr<State> state = state_;
  std::thread([state] { state->Run(); }).detach();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

SpeechQueue::~SpeechQueue() {
  if (!finished_) Finish(0);
}

bool SpeechQueue::Opened(int waitMs) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->changed.wait_for(lock, std::chrono::milliseconds(waitMs),
                           [&] { return state_->openResult >= 0; });
  if (state_->openResult != 1) {
    state_->lost = true;
    return false;
  }
  return true;
}

bool SpeechQueue::Lost() const {
  const int64_t since = state_->busySince;
  if (since != 0 && SteadyMs() - since > kStuckMs) state_->lost = true;
  return state_->lost;
}

bool SpeechQueue::Reachable() const {
  return !Lost() && state_->reachable;
}

void SpeechQueue::Push(std::vector<std::string> batch) {
  if (batch.empty() || Lost()) return;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->finishing) return;
    if (state_->batches.size() >= kMaxBatches) state_->batches.pop_front();
    state_->batches.push_back(std::move(batch));
  }
  state_->changed.notify_all();
}

void SpeechQueue::Finish(int waitMs) {
  if (finished_) return;
  finished_ = true;
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->finishing = true;
  state_->changed.notify_all();
  state_->changed.wait_for(lock, std::chrono::milliseconds(waitMs),
                           [&] { return state_->done; });
  // A thread still busy keeps the state alive through its own reference
  // and ends by itself if its call ever returns.
}

}  // namespace kq
