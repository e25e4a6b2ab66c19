#include "host/speech/speechd_output.h"

#include <libspeechd.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>

#include "host/shared/dynamic_library.h"

namespace kq {
namespace {

constexpr int kDrainMs = 300;
// After the connection fails, how long until it is tried again.
constexpr std::chrono::seconds kReconnectAfter{2};

struct SpeechdLibrary {
  decltype(&spd_open2) open2;
  decltype(&spd_close) close;
  decltype(&spd_say) say;
  decltype(&spd_cancel) cancel;
  decltype(&spd_set_language) setLanguage;
};

const SpeechdLibrary* LoadSpeechd() {
  static const SpeechdLibrary* loaded = []() -> const SpeechdLibrary* {
    void* lib = OpenLibrary("libspeechd.so.2");
    if (!lib) return nullptr;
    static SpeechdLibrary s;
    if (!BindSymbol(lib, "spd_open2", s.open2) || !BindSymbol(lib, "spd_close", s.close) ||
        !BindSymbol(lib, "spd_say", s.say) || !BindSymbol(lib, "spd_cancel", s.cancel) ||
        !BindSymbol(lib, "spd_set_language", s.setLanguage))
      return nullptr;
    return &s;
  }();
  return loaded;
}

class SpeechdBackend : public SpeechBackend {
 public:
  bool Open() override {
    lib_ = LoadSpeechd();
    return lib_ && Connect();
  }

  void Speak(const std::vector<std::string>& utterances) override {
    if (!connection_) {
      if (std::chrono::steady_clock::now() < retryAt_ || !Connect()) return;
    }
    // Only this connection's speech: the student's screen reader, if it
    // shares the server, keeps its own.
    bool ok = lib_->cancel(connection_) == 0;
    for (const std::string& u : utterances) {
      if (!ok) break;
      // Messages queue in order behind each other.
      ok = lib_->say(connection_, SPD_MESSAGE, u.c_str()) > 0;
    }
    if (!ok) Drop();
  }

  void Close() override {
    if (connection_) lib_->close(connection_);
    connection_ = nullptr;
  }

  void Check() override {
    if (!connection_) {
      if (std::chrono::steady_clock::now() >= retryAt_) Connect();
      return;
    }
    // A server that has gone closed the socket: nothing is waiting to be
    // read in single mode, so a read that finds the end tells.
    char byte;
    if (recv(connection_->socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
      Drop();
  }

  bool Reachable() const override { return connection_ != nullptr; }

 private:
  bool Connect() {
    char* error = nullptr;
    // Never starts a server: one started here where sound is broken can
    // hang every later connection.
    connection_ = lib_->open2("keyquill", "main", nullptr, SPD_MODE_SINGLE,
                              nullptr, 0, &error);
    std::free(error);
    if (!connection_) {
      retryAt_ = std::chrono::steady_clock::now() + kReconnectAfter;
      return false;
    }
    lib_->setLanguage(connection_, "en");
    return true;
  }

  // A call failed: the connection is dead for good.
  void Drop() {
    lib_->close(connection_);
    connection_ = nullptr;
    retryAt_ = std::chrono::steady_clock::now() + kReconnectAfter;
  }

  const SpeechdLibrary* lib_ = nullptr;
  SPDConnection* connection_ = nullptr;
  std::chrono::steady_clock::time_point retryAt_{};
};

}  // namespace

std::unique_ptr<SpeechdOutput> SpeechdOutput::Open(int waitMs) {
  auto queue =
      std::make_unique<SpeechQueue>(std::make_unique<SpeechdBackend>());
  if (!queue->Opened(waitMs)) return nullptr;
  return std::unique_ptr<SpeechdOutput>(new SpeechdOutput(std::move(queue)));
}

SpeechdOutput::SpeechdOutput(std::unique_ptr<SpeechQueue> queue)
    : queue_(std::move(queue)) {}

SpeechdOutput::~SpeechdOutput() { Close(); }

void SpeechdOutput::Speak(const std::vector<std::string>& utterances) {
  if (!closed_ && !utterances.empty()) queue_->Push(utterances);
}

bool SpeechdOutput::Reachable() const { return queue_->Reachable(); }

void SpeechdOutput::Close() {
  if (closed_) return;
  closed_ = true;
  queue_->Finish(kDrainMs);
}

}  // namespace kq
