// A stand-in for Fenrir's remote control socket: a real Unix stream socket
// in a fresh folder, read one message per connection the way Fenrir reads
// it, on a thread of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kq::test {

class FenrirStandIn {
 public:
  // `name` is the socket's file name in the fresh folder. Without `serve`,
  // connections wait until Serve is called (so that the process can still
  // fork safely, with no thread of its own).
  explicit FenrirStandIn(const std::string& name = "fenrir.sock",
                         bool serve = true) {
    char dir[] = "/tmp/kq-fenrir-XXXXXX";
    if (!mkdtemp(dir)) return;
    dir_ = dir;
    path_ = dir_ + "/" + name;
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path_.copy(address.sun_path, sizeof address.sun_path - 1);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address),
             sizeof address) != 0 ||
        listen(listener_, 16) != 0)
      return;
    if (serve) Serve();
  }
  void Serve() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  ~FenrirStandIn() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }

  // Fenrir gone with its socket, and back on the same path.
  void Vanish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    stop_ = false;
    close(listener_);
    listener_ = -1;
    unlink(path_.c_str());
  }
  void Return() {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path_.copy(address.sun_path, sizeof address.sun_path - 1);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address),
             sizeof address) == 0 &&
        listen(listener_, 16) == 0)
      Serve();
  }

  const std::string& Path() const { return path_; }
  const std::string& Dir() const { return dir_; }

  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }
  // Waits (at most a few seconds, so a fault cannot hang the tests) until
  // `count` messages have come.
  std::vector<std::string> WaitForMessages(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(5),
                      [&] { return messages_.size() >= count; });
    return messages_;
  }
  // Waits the same way for a message equal to `text`.
  std::vector<std::string> WaitForMessage(const std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(5), [&] {
      for (const std::string& m : messages_)
        if (m == text) return true;
      return false;
    });
    return messages_;
  }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string message;
      char buf[9000];
      for (;;) {
        pollfd c{client, POLLIN, 0};
        if (poll(&c, 1, 2000) <= 0) break;
        const ssize_t n = read(client, buf, sizeof buf);
        if (n <= 0) break;
        message.append(buf, static_cast<size_t>(n));
      }
      close(client);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back(message);
      }
      arrived_.notify_all();
    }
  }

  std::string dir_, path_;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> messages_;
};

}  // namespace kq::test
