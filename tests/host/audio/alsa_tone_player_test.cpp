#include "host/audio/alsa_tone_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <thread>
#include <vector>

namespace kq {
namespace {

constexpr unsigned kRate = 48000;

// Sign changes in a buffer: two per cycle of a square wave.
int Edges(const std::vector<int16_t>& s) {
  int edges = 0;
  for (size_t i = 1; i < s.size(); ++i) edges += (s[i] > 0) != (s[i - 1] > 0);
  return edges;
}

TEST(SquareWave, HasTheAskedFrequencyAndLevels) {
  for (unsigned hz : {19u, 50u, 100u, 440u, 1000u, 2000u}) {
    std::vector<int16_t> s(kRate);  // one second
    FillSquareWave(s.data(), s.size(), hz, kRate, 1000, 0);
    EXPECT_NEAR(Edges(s), 2 * static_cast<int>(hz), 1) << hz;
    int high = 0;
    for (int16_t v : s) {
      ASSERT_TRUE(v == 1000 || v == -1000) << hz;
      high += v > 0;
    }
    // Half of each cycle high (within one sample per cycle).
    EXPECT_NEAR(high, static_cast<int>(kRate / 2), static_cast<int>(hz)) << hz;
  }
}

TEST(SquareWave, BuffersJoinWithoutAJump) {
  std::vector<int16_t> whole(1000);
  FillSquareWave(whole.data(), whole.size(), 2000, kRate, 500, 0);
  std::vector<int16_t> pieces(1000);
  uint32_t phase = 0;
  const size_t cuts[] = {0, 37, 133, 229, 600, 1000};
  for (size_t i = 0; i + 1 < std::size(cuts); ++i) {
    phase = FillSquareWave(pieces.data() + cuts[i], cuts[i + 1] - cuts[i], 2000,
                           kRate, 500, phase);
  }
  EXPECT_EQ(pieces, whole);
}

TEST(SquareWave, EighteenHertzOrLessIsSilentAndKeepsThePhase) {
  for (unsigned hz : {0u, 1u, 18u}) {
    std::vector<int16_t> s(480, 7);
    EXPECT_EQ(FillSquareWave(s.data(), s.size(), hz, kRate, 1000, 12345u),
              12345u);
    EXPECT_EQ(s, std::vector<int16_t>(480, 0)) << hz;
  }
}

TEST(SquareWave, PlayedToneTakesWholePeriodsAndAtLeastOne) {
  struct Case {
    unsigned ms, rate, periodFrames, periods;
  };
  const Case cases[] = {
      {1, 48000, 96, 1},  {2, 48000, 96, 1},  {3, 48000, 96, 2},
      {10, 48000, 96, 5}, {1, 44100, 88, 1},  {50, 44100, 88, 26},
      {0, 48000, 96, 1},  {1, 48000, 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PeriodsForTone(c.ms, c.rate, c.periodFrames), c.periods)
        << c.ms << " ms at " << c.rate;
}

template <typename Pred>
bool WaitFor(Pred pred) {
  // Generous: this only bounds a hang, it measures nothing.
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(AlsaTonePlayer, MissingDeviceFailsQuietlyAndIgnoresTones) {
  testing::internal::CaptureStderr();
  {
    AlsaTonePlayer player("keyquill_no_such_device");
    EXPECT_FALSE(player.Open());
    EXPECT_FALSE(player.Open());  // tried once only
    player.Start(440);
    player.Stop();
    EXPECT_FALSE(player.IsOpen());
  }
  {
    // The same when the first tone opens it.
    AlsaTonePlayer player("keyquill_no_such_device");
    player.Start(440);
    player.Stop();
    player.Start(880);
    player.Stop();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// ALSA's null device takes the samples and plays nothing.
TEST(AlsaTonePlayer, PlaysOnTheNullDeviceAndShutsDown) {
  AlsaTonePlayer player("null");
  ASSERT_TRUE(player.Open());
  EXPECT_TRUE(player.IsOpen());
  // Silent frequencies are no tone at all.
  player.Start(18);
  player.Stop();
  player.Start(440);
  EXPECT_TRUE(WaitFor([&] { return player.TonePeriodsWritten() >= 3; }));
  player.Stop();
  player.Start(880);
  // The destructor ends the worker with the tone still on.
}

TEST(AlsaTonePlayer, ToneStoppedAtOnceStillSoundsOnePeriod) {
  AlsaTonePlayer player("null");
  ASSERT_TRUE(player.Open());
  player.Start(100);
  player.Stop();
  EXPECT_TRUE(WaitFor([&] { return player.TonePeriodsWritten() > 0; }));
}

// A played tone ends by itself after its length, and a Stop or Start
// right after it waits until it has sounded.
TEST(AlsaTonePlayer, PlayedToneSoundsItsLengthAndEndsItself) {
  AlsaTonePlayer player("null");
  ASSERT_TRUE(player.Open());
  player.Play(100, 10);  // 5 periods of 2 ms
  player.Stop();
  EXPECT_TRUE(WaitFor([&] { return player.TonePeriodsWritten() >= 5; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(player.TonePeriodsWritten(), 5u);
  player.Play(100, 1);
  player.Start(440);
  EXPECT_TRUE(WaitFor([&] { return player.TonePeriodsWritten() >= 8; }));
  player.Stop();
}

TEST(AlsaTonePlayer, FirstToneOpensTheDevice) {
  AlsaTonePlayer player("null");
  player.Start(1000);
  EXPECT_TRUE(WaitFor([&] { return player.TonePeriodsWritten() > 0; }));
  EXPECT_TRUE(player.IsOpen());
  EXPECT_TRUE(player.Open());  // already open
  player.Stop();
}

}  // namespace
}  // namespace kq
