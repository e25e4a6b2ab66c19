/*
 * Tests the per-key tallies of right and attempted keystrokes. RecordKeystroke charges the drill's
 * table, LastDrillStats, at the entries KeyStatIndex gives, and AccumulateDrillStats carries what
 * is new there into TodayStats. Both tables are globals, so the fixture resets them before each
 * test that uses them.
 */
#include "typing/key_stats.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace kq {
namespace {

TEST(KeyStatIndex, MapsEveryCharacterToItsEntry) {
  // Mostly the ends of each run of characters: space to / is 37-52, : to @ is 53-59, [ to ` is
  // 60-65 and { to ~ is 66-69. Codes 31 and 128, just outside, fall to entry 0.
  const std::pair<uint8_t, int> cases[] = {
      {'a', 1},  {'A', 1},  {'z', 26}, {'Z', 26},          {'0', 27}, {'9', 36},
      {' ', 37}, {'!', 38}, {'/', 52}, {':', 53},          {'@', 59}, {'[', 60},
      {'`', 65}, {'{', 66}, {'~', 69}, {127, kShiftEntry}, {31, 0},   {128, 0},
  };
  for (auto [ch, entry] : cases) EXPECT_EQ(KeyStatIndex(ch), entry) << ch;
  // The printable characters cover entries 1-69, upper and lower case
  // sharing one.
  std::set<int> entries;
  for (int ch = 32; ch <= 126; ++ch)
    entries.insert(KeyStatIndex(static_cast<uint8_t>(ch)));
  // 95 printable codes less 26 shared letters leave 69; with 1 and 69 as the ends, no entry is
  // skipped.
  EXPECT_EQ(entries.size(), 69u);
  EXPECT_EQ(*entries.begin(), 1);
  EXPECT_EQ(*entries.rbegin(), 69);
}

TEST(ShiftPairs, PairEachShiftedSymbolWithItsKey) {
  ASSERT_EQ(ShiftPairs.size(), 21u);
  EXPECT_EQ(ShiftPairs[0].shifted, '~');
  EXPECT_EQ(ShiftPairs[0].unshifted, '`');
  EXPECT_EQ(ShiftPairs[16].shifted, '"');
  EXPECT_EQ(ShiftPairs[16].unshifted, '\'');
  EXPECT_EQ(ShiftPairs[20].shifted, '|');
  EXPECT_EQ(ShiftPairs[20].unshifted, '\\');
}

class KeyStatsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetKeyStats(); }
};

TEST_F(KeyStatsTest, ChargesEachKeystrokeByTheShiftRules) {
  struct Changed {
    int entry;
    KeyTally tally;
  };
  struct Case {
    uint8_t expected, typed;
    std::vector<Changed> changed;  // every other entry stays 0/0
  };
  const int shift = kShiftEntry;
  // In a tally the first number counts right keys, the second attempts. Typing ! correctly credits
  // both Shift and entry 38, but typing 1 for ! charges Shift alone and leaves 38 untouched.
  const Case cases[] = {
      {'a', 'a', {{1, {1, 1}}}},
      {'a', 'A', {{shift, {0, 1}}}},  // wrong case: Shift only
      {'A', 'a', {{shift, {0, 1}}}},
      {'A', 'A', {{shift, {1, 1}}, {1, {1, 1}}}},
      {'A', 'b', {{1, {0, 1}}}},  // a plain miss, no Shift
      {'a', 'b', {{1, {0, 1}}}},  // charged to a, not b
      {'!', '!', {{shift, {1, 1}}, {38, {1, 1}}}},
      {'!', '1', {{shift, {0, 1}}}},  // unshifted partner
      {'1', '!', {{shift, {0, 1}}}},  // shifted partner
      {'~', '`', {{shift, {0, 1}}}},
      {'"', 'x', {{KeyStatIndex('"'), {0, 1}}}},
      {'1', '2', {{KeyStatIndex('1'), {0, 1}}}},
      {' ', ' ', {{37, {1, 1}}}},
      {' ', 'a', {{37, {0, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.expected << " typed " << c.typed);
    ResetKeyStats();
    RecordKeystroke(c.expected, c.typed);
    KeyStatsTable want;
    for (const Changed& ch : c.changed) want[ch.entry] = ch.tally;
    // Comparing whole tables also catches a charge to an entry the case does not name.
    EXPECT_EQ(LastDrillStats, want);
    EXPECT_EQ(TodayStats, KeyStatsTable{});
  }
}

TEST_F(KeyStatsTest, AFullCounterStartsAgainInsteadOfWrapping) {
  LastDrillStats[1] = {60000, 65534};
  RecordKeystroke('a', 'a');
  EXPECT_EQ(LastDrillStats[1], (KeyTally{60001, 65535}));
  // With attempts at 65535 the entry goes back to 0/0 first, and then this miss is counted, giving
  // 0/1.
  RecordKeystroke('a', 'b');
  EXPECT_EQ(LastDrillStats[1], (KeyTally{0, 1}));
}

TEST_F(KeyStatsTest, ResetZeroesBothTables) {
  RecordKeystroke('a', 'a');
  AccumulateDrillStats();
  ResetKeyStats();
  EXPECT_EQ(LastDrillStats, KeyStatsTable{});
  EXPECT_EQ(TodayStats, KeyStatsTable{});
}

TEST_F(KeyStatsTest, AccumulationAddsEachKeystrokeOnce) {
  RecordKeystroke('a', 'a');
  RecordKeystroke('a', 'A');
  AccumulateDrillStats();
  AccumulateDrillStats();  // a second check with nothing typed in between
  KeyStatsTable typed;
  typed[1] = {1, 1};
  typed[kShiftEntry] = {0, 1};
  EXPECT_EQ(TodayStats, typed);
  EXPECT_EQ(LastDrillStats, typed);  // the drill's own table is kept

  RecordKeystroke('s', 's');
  AccumulateDrillStats();
  typed[KeyStatIndex('s')] = {1, 1};
  EXPECT_EQ(TodayStats, typed);

  // After the student leaves the drill, the next one starts from zero.
  ClearLastDrillStats();
  EXPECT_EQ(LastDrillStats, KeyStatsTable{});
  RecordKeystroke('a', 'a');
  AccumulateDrillStats();
  // One a before the clear and one after it: the clear must also forget what was already added, or
  // the new 1/1 would look counted.
  typed[1] = {2, 2};
  EXPECT_EQ(TodayStats, typed);
}

TEST_F(KeyStatsTest, AnEntryThatRestartedCountsFromItsRestart) {
  LastDrillStats[1] = {100, 100};
  AccumulateDrillStats();
  // Up to 65535 attempts, then 0/0 and 100 more: more than before, but
  // only the 100 since the restart are new.
  for (int i = 0; i < 65535; ++i) RecordKeystroke('a', 'a');
  // 65435 presses fill the counter and the other 100 follow the restart, so the tally equals the
  // one already accumulated; a plain difference would add nothing.
  ASSERT_EQ(LastDrillStats[1], (KeyTally{100, 100}));
  AccumulateDrillStats();
  EXPECT_EQ(TodayStats[1], (KeyTally{200, 200}));
}

TEST_F(KeyStatsTest, AccumulationNeverTakesTodayPast65535) {
  TodayStats[1] = {65000, 65530};
  for (int i = 0; i < 5; ++i) RecordKeystroke('a', 'a');
  AccumulateDrillStats();
  // 65530 + 5 would make 65535, which is already refused, and the right keys stay back with it;
  // below, 65529 + 5 = 65534 is accepted.
  EXPECT_EQ(TodayStats[1], (KeyTally{65000, 65530}));  // left as it was
  TodayStats[1] = {0, 65529};
  ClearLastDrillStats();
  for (int i = 0; i < 5; ++i) RecordKeystroke('a', 'b');
  AccumulateDrillStats();
  EXPECT_EQ(TodayStats[1], (KeyTally{0, 65534}));
}

}  // namespace
}  // namespace kq
