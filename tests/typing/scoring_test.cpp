#include "typing/scoring.h"

#include <gtest/gtest.h>

#include "screen/keyboard_utils.h"
#include "support/test_machine.h"

namespace kq {
namespace {

TEST(WordsPerMinute, FollowsTheIntegerSteps) {
  struct Case {
    uint16_t chars;
    int32_t ms;
    uint16_t wpm;
  };
  const Case cases[] = {
      {36, 20000, 21},
      {234, 60000, 46},
      {50, 5400, 111},
      {50, 5600, 100},    // more than half a second over: 6.1 s
      {50, 5500, 111},    // exactly half a second is not rounded up
      {700, 120000, 70},  // scale 10
      {34, 0, 680},       // the shortest time counted, 0.6 s
      {34, 1, 680},
      {34, 500, 680},
      {34, 999, 340},    // rounded up to 1.499 s: two time units
      {34, -5000, 680},  // a time across midnight counts as the shortest
      {0, 20000, 0},
      {0, 0, 0},
      {640, 1000, 12800},   // scale 100 up to 640 characters
      {641, 1000, 1282},    // scale 10 above, whatever the time
      {6401, 60000, 1280},  // scale 1
      {65535, 60000, 13107},
      {65535, 2147483647, 0},  // the half-second rounding must not overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chars << " chars in " << c.ms);
    EXPECT_EQ(WordsPerMinute(c.chars, c.ms), c.wpm);
  }
}

TEST(AccuracyPercent, FollowsTheIntegerSteps) {
  struct Case {
    uint16_t correct, errors, percent;
  };
  const Case cases[] = {
      {34, 0, 100},       {34, 3, 91},   {0, 5, 0},    {0, 0, 0},
      {700, 7, 90},       {641, 0, 100}, {640, 1, 99}, {641, 1, 90},
      {65535, 65535, 50},  // the total does not fit 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.correct << " / " << c.errors);
    EXPECT_EQ(AccuracyPercent(c.correct, c.errors), c.percent);
  }
}

TEST(ShowLineResult, ShowsTheLineForTheScreenReaderAndWaitsForEnterOrEscape) {
  test::TestMachine machine;
  machine.host.Type("x").Press("Enter").Press("Esc");
  ShowLineResult(42, 91, 3);
  EXPECT_EQ(LastKey, 13);
  std::string heard;
  for (const HeardWrite& w : machine.host.heard) {
    EXPECT_FALSE(w.speechLine);
    heard += w.text;
  }
  EXPECT_NE(heard.find("Speed: 42 WPM,  Errors: 3,  Accuracy: 91%."),
            std::string::npos);
  EXPECT_NE(heard.find("Press Enter to continue."), std::string::npos);
  ShowLineResult(0, 0, 0);
  EXPECT_EQ(LastKey, 27);
  EXPECT_EQ(machine.host.RowText(3).find("Speed"), std::string::npos);
}

}  // namespace
}  // namespace kq
