// Shared set-up of the Davoz Azadaz tests: a fresh machine with the ASDF
// word list in the LineBuffer and the built-in 6 s tick, and a way to type
// a word so that its attempt lasts a chosen time.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lessons/lessons.h"
#include "lessons/lessons_reset.h"
#include "screen/keyboard_utils.h"
#include "screen/speech_line.h"
#include "state/color_scheme_tables.h"
#include "state/student.h"
#include "support/test_machine.h"
#include "typing/typed_line.h"

namespace kq::test {

constexpr int64_t kKeyGap = 100;

// The text typed for entry n (1-based) of a word list.
inline std::string EntryText(const Lesson& lesson, int n) {
  return std::string(lesson.wordList[n - 1].substr(2));
}

// Types `text` so that its last key comes `ms` after the previous step and
// the others 100 ms apart before it.
inline void TypeIn(HeadlessHost& host, std::string_view text, int64_t ms) {
  const int64_t lead = ms - kKeyGap * static_cast<int64_t>(text.size() - 1);
  host.Type(text.substr(0, 1), lead);
  host.Type(text.substr(1), kKeyGap);
}

inline void UseDisplayMode(uint8_t mode) {
  DisplayMode = mode;
  ColorScheme = SchemeForMode(mode);
}

class GameTest : public ::testing::Test {
 protected:
  GameTest() { ResetGame(); }

  // What the constructor sets, again: for a case that attaches a fresh
  // machine of its own (which puts the run-wide state back to start-up).
  static void ResetGame() {
    ResetLessons();
    ResetTypingEngine();
    StudentSettings = kDefaultStudentSettings;
    StudentName = "ANN";
    SetPresentation({.speechWordPauseMs = 0});  // announcements take no time
    UseDisplayMode(kColourMode);
    FillLineBuffer(AsdfLesson.wordList);
    TickSeconds = 6;
  }

  // Tones of one length, in the order they sounded.
  std::vector<unsigned> TonesOf(int64_t lengthMs) const {
    std::vector<unsigned> hz;
    for (const ToneRecord& t : host.tones)
      if (t.lengthMs == lengthMs) hz.push_back(t.hz);
    return hz;
  }
  int TonesAt(unsigned hz) const {
    int n = 0;
    for (const ToneRecord& t : host.tones) n += t.hz == hz;
    return n;
  }

  TestMachine machine;
  HeadlessHost& host = machine.host;
};

}  // namespace kq::test
