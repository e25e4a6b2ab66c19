#include <gtest/gtest.h>

#include <string>

#include "host/headless/headless_host.h"
#include "kit/crt.h"

namespace kq {
namespace {

// A host whose terminal hands over a whole burst of keys in one read, as a
// paste or fast typing during a long tone does.
class BurstHost : public HeadlessHost {
 public:
  explicit BurstHost(std::string burst) : burst_(std::move(burst)) {}
  void Wait(int64_t deadlineMs, KeySink& sink) override {
    if (!sent_) {
      sent_ = true;
      for (char c : burst_) sink.OnKeyEvent(NamedKeyEvent(std::string(1, c)));
      return;
    }
    HeadlessHost::Wait(deadlineMs, sink);
  }

 private:
  std::string burst_;
  bool sent_ = false;
};

TEST(KitKeyboard, BurstLongerThanTheBufferLosesNoKeyAndKeepsOrder) {
  const std::string burst = "the quick brown fox jumps over the lazy dog";
  ASSERT_GT(burst.size(), static_cast<size_t>(BiosKeyboard::kBufferSize));
  BurstHost host(burst);
  kit::Attach(host);
  std::string read;
  for (size_t i = 0; i < burst.size(); ++i)
    read += static_cast<char>(kit::ReadKeyWord() & 0xFF);
  EXPECT_EQ(read, burst);
  EXPECT_FALSE(kit::KeyWordWaiting());
  EXPECT_TRUE(host.bells.empty());
}

TEST(KitKeyboard, BurstBeyondTheHeldKeysRingsTheBellForEachKeyRefused) {
  // One key word waits in the buffer, the rest are held behind it.
  const size_t kept = kit::kMaxHeldKeyEvents + 1;
  BurstHost host(std::string(kept + 3, 'a') + "b");
  kit::Attach(host);
  ASSERT_TRUE(kit::KeyWordWaiting());
  EXPECT_EQ(host.bells.size(), 4u);
  size_t read = 0;
  while (kit::KeyWordWaiting()) {
    EXPECT_EQ(kit::ReadKeyWord() & 0xFF, 'a');
    ++read;
  }
  EXPECT_EQ(read, kept);
}

}  // namespace
}  // namespace kq
