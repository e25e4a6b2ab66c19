#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "kit/crt.h"

namespace kq {
namespace {

// A host whose terminal hands over a whole burst of key events in one
// read, as a paste or fast typing during a long tone does.
class BurstHost : public HeadlessHost {
 public:
  explicit BurstHost(std::vector<KeyEvent> burst) : burst_(std::move(burst)) {}
  explicit BurstHost(const std::string& keys) {
    for (char c : keys) burst_.push_back(NamedKeyEvent(std::string(1, c)));
  }
  void Wait(int64_t deadlineMs, KeySink& sink) override {
    if (!sent_) {
      sent_ = true;
      for (const KeyEvent& e : burst_) sink.OnKeyEvent(e);
      return;
    }
    HeadlessHost::Wait(deadlineMs, sink);
  }

 private:
  std::vector<KeyEvent> burst_;
  bool sent_ = false;
};

TEST(KitKeyboard, BurstLongerThanTheBufferLosesNoKeyAndKeepsOrder) {
  const std::string burst = "the quick brown fox jumps over the lazy dog";
  ASSERT_GT(burst.size(), static_cast<size_t>(BiosKeyboard::kBufferSize));
  BurstHost host(burst);
  kit::Attach(host, host);
  std::string read;
  for (size_t i = 0; i < burst.size(); ++i)
    read += static_cast<char>(kit::ReadKeyWord() & 0xFF);
  EXPECT_EQ(read, burst);
  EXPECT_FALSE(kit::KeyWordWaiting());
  EXPECT_TRUE(host.bells.empty());
}

// The held-key bound counts events: a terminal that reports each release
// (the kitty protocol) fits half as many keystrokes as one that does not.
TEST(KitKeyboard, BurstBeyondTheHeldKeysRingsTheBellForEachKeyRefused) {
  struct Case {
    bool releases;
    size_t held;  // keystrokes held behind the one waiting in the buffer
  };
  for (const Case c : {Case{false, 131072}, Case{true, 65536}}) {
    const size_t refused = 3;
    std::vector<KeyEvent> burst;
    for (size_t i = 0; i < 1 + c.held + refused; ++i) {
      KeyEvent press = NamedKeyEvent("a");
      burst.push_back(press);
      if (c.releases) {
        press.action = KeyAction::Release;
        burst.push_back(press);
      }
    }
    burst.push_back(NamedKeyEvent("b"));
    BurstHost host(std::move(burst));
    kit::Attach(host, host);
    ASSERT_TRUE(kit::KeyWordWaiting());
    // A refused release rings nothing.
    EXPECT_EQ(host.bells.size(), refused + 1) << c.releases;
    size_t read = 0;
    while (kit::KeyWordWaiting()) {
      EXPECT_EQ(kit::ReadKeyWord() & 0xFF, 'a');
      ++read;
    }
    EXPECT_EQ(read, 1 + c.held) << c.releases;
  }
}

}  // namespace
}  // namespace kq
