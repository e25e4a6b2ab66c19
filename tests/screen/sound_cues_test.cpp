/*
 * Checks which tones each sound cue asks of the host and how much time passes meanwhile. A test
 * builds a machine with a headless host, runs a cue, then reads the host's list of recorded tones
 * (pitch, start, length) and its clock. SoundCuesOn is a switch shared by the tests that silences
 * the tones but leaves the timing alone. The last test attaches a recording host instead of a
 * machine, so that the order of a cue's word and its tones can be seen.
 */
#include "screen/sound_cues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_machine.h"

namespace kq {
namespace {

// Keeps the pitches in the order they were played, so that a whole sweep can be compared as one
// list.
std::vector<unsigned> Frequencies(const HeadlessHost& host) {
  std::vector<unsigned> hz;
  for (const ToneRecord& t : host.tones) hz.push_back(t.hz);
  return hz;
}

TEST(SoundCues, ToneSoundsForItsLength) {
  test::TestMachine machine;
  Tone(440, 30);
  ASSERT_EQ(machine.host.tones.size(), 1u);
  EXPECT_EQ(machine.host.tones[0].hz, 440u);
  EXPECT_EQ(machine.host.tones[0].lengthMs, 30);
  // The clock has moved by the tone's full length, so Tone returns only once the sound is over.
  EXPECT_EQ(machine.host.NowMs(), 30);
}

TEST(SoundCues, LowFrequencyIsSilentButTakesItsTime) {
  test::TestMachine machine;
  // 18 Hz is too low to be passed on to the host, yet the 40 ms still go by.
  Tone(18, 40);
  EXPECT_TRUE(machine.host.tones.empty());
  EXPECT_EQ(machine.host.NowMs(), 40);
}

TEST(SoundCues, RisingSweepEndsOnItsTarget) {
  test::TestMachine machine;
  // From 100 to 1000 in steps of 100, at 10 ms a tone: ten tones, both ends included.
  Sweep(100, 1000, 100, 10);
  EXPECT_EQ(Frequencies(machine.host),
            (std::vector<unsigned>{100, 200, 300, 400, 500, 600, 700, 800, 900,
                                   1000}));
  for (const ToneRecord& t : machine.host.tones) EXPECT_EQ(t.lengthMs, 10);
}

TEST(SoundCues, FallingSweepNeverPlaysItsTarget) {
  test::TestMachine machine;
  // Going down, the step is still written as a positive 100. The target is left out, which gives
  // nine tones where the same range going up gives ten.
  Sweep(1000, 100, 100, 10);
  EXPECT_EQ(
      Frequencies(machine.host),
      (std::vector<unsigned>{1000, 900, 800, 700, 600, 500, 400, 300, 200}));
}

TEST(SoundCues, SweepOffTheGridStopsBelowTarget) {
  test::TestMachine machine;
  // The tone after 300 would be 400, past the target of 350, so the sweep ends there and plays no
  // shortened last step.
  Sweep(100, 350, 100, 5);
  EXPECT_EQ(Frequencies(machine.host), (std::vector<unsigned>{100, 200, 300}));
}

TEST(SoundCues, NamedCues) {
  struct Case {
    const char* name;
    void (*cue)();
    unsigned hz;
    int64_t ms;
  };
  const Case cases[] = {
      {"Click", Click, 50, 50},
      {"ErrorBeep", ErrorBeep, 2000, 50},
      {"IdleBeep", IdleBeep, 150, 20},
      {"KeyTick", KeyTick, 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A machine for each row starts with an empty tone list, without which the size of 1 would
    // hold for the first cue only.
    test::TestMachine machine;
    c.cue();
    ASSERT_EQ(machine.host.tones.size(), 1u);
    EXPECT_EQ(machine.host.tones[0].hz, c.hz);
    EXPECT_EQ(machine.host.tones[0].lengthMs, c.ms);
  }
}

TEST(SoundCues, TimeUpSignalPattern) {
  test::TestMachine machine;
  TimeUpSignal();
  const auto& t = machine.host.tones;
  ASSERT_EQ(t.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t[i].hz, 100u);
    // The beeps start at 0, 200 and 400 and last 100 ms each, so a gap of 100 ms follows each of
    // them. The low tone therefore starts at 600, and the signal ends with it at 900.
    EXPECT_EQ(t[i].startMs, i * 200);
    EXPECT_EQ(t[i].lengthMs, 100);
  }
  EXPECT_EQ(t[3].hz, 40u);
  EXPECT_EQ(t[3].startMs, 600);
  EXPECT_EQ(t[3].lengthMs, 300);
  EXPECT_EQ(machine.host.NowMs(), 900);
}

// The key tick is the one tone not waited for, heard or not: the key's echo
// follows it at once.
TEST(SoundCues, KeyTickTakesNoTimeOnOrOff) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    test::TestMachine machine;
    SoundCuesOn = on;
    KeyTick();
    EXPECT_EQ(machine.host.NowMs(), 0);
    EXPECT_EQ(machine.host.tones.size(), on ? 1u : 0u);
  }
  // The switch lives outside the machine, so it is put back on for the tests that follow.
  SoundCuesOn = true;
}

// With cues off every cue is silent and keeps its timing.
TEST(SoundCues, CuesOffAreSilentWithTheSameTiming) {
  struct Case {
    const char* name;
    void (*cue)();
    int64_t ms;
  };
  const Case cases[] = {
      {"Click", Click, 50},
      {"TimeUpSignal", TimeUpSignal, 900},
      {"CompletionSweep", CompletionSweep, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestMachine machine;
    SoundCuesOn = false;
    c.cue();
    EXPECT_TRUE(machine.host.tones.empty());
    // TimeUpSignal takes 900 ms here too, the same end time as in TimeUpSignalPattern, where it is
    // heard.
    EXPECT_EQ(machine.host.NowMs(), c.ms);
  }
}

// Each cue tells the observer its word just before its first tone, with the
// cues heard or not; the key tick, with every key, has none.
class CueRecorder : public HeadlessHost {
 public:
  void CueSounded(std::string_view word) override { events.emplace_back(word); }
  // Both ways of starting a tone are overridden, so either one leaves its pitch in the list. The
  // base class is still called to keep its own records.
  void StartTone(unsigned hz) override {
    events.push_back(std::to_string(hz));
    HeadlessHost::StartTone(hz);
  }
  void StartTimedTone(unsigned hz, int ms) override {
    events.push_back(std::to_string(hz));
    HeadlessHost::StartTimedTone(hz, ms);
  }
  // Words and pitches share one list in order of arrival, so the positions show which came first.
  std::vector<std::string> events;
};

TEST(SoundCues, EachCueNamesItselfInAWordOfItsOwn) {
  struct Case {
    void (*cue)();
    const char* word;  // "" for none
    const char* firstTone;
  };
  const Case cases[] = {
      {Click, "refused", "50"},         {ErrorBeep, "wrong", "2000"},
      {IdleBeep, "waiting", "150"},     {KeyTick, "", "100"},
      {TimeUpSignal, "time-up", "100"}, {CompletionSweep, "done", "100"},
      {EdgeBump, "edge", "100"},
  };
  std::vector<std::string> words;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    for (bool on : {true, false}) {
      CueRecorder host;
      kit::Attach(host, host);
      SoundCuesOn = on;
      c.cue();
      if (*c.word) {
        ASSERT_FALSE(host.events.empty());
        EXPECT_EQ(host.events[0], c.word);
        // Counted over the whole list, the word must come once for a cue and not once for a tone:
        // TimeUpSignal plays four tones but says "time-up" once.
        EXPECT_EQ(std::count(host.events.begin(), host.events.end(), c.word),
                  1);
      }
      if (on) {
        // A cue with a word leaves at least two events, with the first tone at index 1. KeyTick
        // has no word, so its tone is at index 0.
        ASSERT_GT(host.events.size(), *c.word ? 1u : 0u);
        EXPECT_EQ(host.events[*c.word ? 1 : 0], c.firstTone);
      } else {
        EXPECT_EQ(host.events.size(), *c.word ? 1u : 0u);
      }
    }
    if (*c.word) {
      EXPECT_EQ(std::string(c.word).find(' '), std::string::npos);
      words.emplace_back(c.word);
    }
  }
  SoundCuesOn = true;
  // std::unique drops only equal neighbours, hence the sort. It returns the end if nothing was
  // dropped, which means no two cues share a word.
  std::sort(words.begin(), words.end());
  EXPECT_EQ(std::unique(words.begin(), words.end()), words.end());
  // The table and the cues agree.
  EXPECT_EQ(CueWord(Cue::WrongKey), "wrong");
  EXPECT_EQ(CueWord(Cue::KeyTick), "");
}

}  // namespace
}  // namespace kq
