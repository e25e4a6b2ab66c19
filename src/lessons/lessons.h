// The built-in lessons and the drill library: the lesson tables, the shared
// LineBuffer, the chooser's LessonList with its first-character index, and
// the instruction screen. Lessons are presented as drill files on the disk
// (ASDF.LSN, Z&COMMA.LSN); the name before the dot selects the content.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/char_set.h"

namespace kq {

// Two code letters (L or W, then A or S) followed by the text to type; an
// empty line ends a list.
using DrillLine = std::string;

constexpr int kLessonSlots = 30;
constexpr int kInstructionLines = 5;

// A built-in lesson; read-only.
struct Lesson {
  std::string_view codeName;     // up to 8 characters: "ASDF", "Z&COMMA"
  std::string_view extension;    // "LSN"
  std::string_view description;  // equal to instruction line 1
  std::array<std::string_view, kInstructionLines> instructions;  // "" blank
  std::array<std::string_view, kLessonSlots> drillLines;         // 1-10 used
  std::array<std::string_view, kLessonSlots> wordList;           // all 30 used
};

extern const Lesson AsdfLesson;
extern const Lesson ZCommaLesson;

// "ASDF" gives the ASDF lesson; any other name the Z&COMMA lesson.
const Lesson& FindLesson(std::string_view codeName);

// The program-wide working buffer of drill lines: Keyboard Drills copies a
// lesson's drill lines into it, Davoz Azadaz a word list.
using LineBufferSlots = std::array<DrillLine, kLessonSlots>;
extern LineBufferSlots LineBuffer;
void FillLineBuffer(const std::array<std::string_view, kLessonSlots>& lines);

// One row of the drill chooser.
struct LessonEntry {
  std::string name;         // up to 8 characters; empty: the row is empty
  std::string extension;    // "LSN"
  std::string description;  // up to 47 characters
};
constexpr int kLessonListRows = 2;
extern std::array<LessonEntry, kLessonListRows> LessonList;

// Slots 1-26 for A-Z, 27-36 for 0-9: the 1-based list position of the first
// row whose name starts with that character, or 0.
constexpr int kFirstCharSlots = 36;
extern std::array<uint8_t, kFirstCharSlots + 1> FirstCharIndex;  // [0] unused
// The FirstCharIndex slot of a character (letters in either case), or 0.
int FirstCharSlot(uint8_t ch);

// Fills LessonList with the two built-in lessons, sorted by name, and
// rebuilds FirstCharIndex.
void BuildLessonList();

// "ASDF.LSN" for a 1-based row; empty when the row (or position) is empty.
std::string LessonFileName(int row);

// Drops any path up to the last colon or backslash, then everything from
// the first dot: "A:\\ASDF.LSN" gives "ASDF".
std::string NameBeforeDot(std::string_view fileName);

// The lesson's five instruction lines in a framed window, the prompt under
// them, and a wait for one of `keys` or Escape (left in LastKey).
void ShowLessonInstructions(std::string_view fileName, std::string_view prompt,
                            const CharSet& keys);

}  // namespace kq
