// The drill library: the LineBuffer, the chooser's LessonList and its
// first-character index, and the file names the lessons go by.
#include <algorithm>

#include "lessons/lessons.h"

namespace kq {

LineBufferSlots LineBuffer;
std::array<LessonEntry, kLessonListRows> LessonList;
std::array<uint8_t, kFirstCharSlots + 1> FirstCharIndex{};

void FillLineBuffer(const std::array<std::string_view, kLessonSlots>& lines) {
  for (int i = 0; i < kLessonSlots; ++i) LineBuffer[i] = DrillLine(lines[i]);
}

int FirstCharSlot(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
  if (ch >= 'A' && ch <= 'Z') return ch - 64;
  if (ch >= '0' && ch <= '9') return 27 + (ch - '0');
  return 0;
}

namespace {

LessonEntry EntryOf(const Lesson& lesson) {
  return {std::string(lesson.codeName), std::string(lesson.extension),
          std::string(lesson.description)};
}

// Rows up to the first empty name.
int UsedRows() {
  int n = 0;
  while (n < kLessonListRows && !LessonList[n].name.empty()) ++n;
  return n;
}

}  // namespace

void BuildLessonList() {
  LessonList.fill(LessonEntry{});
  LessonList[0] = EntryOf(AsdfLesson);
  LessonList[1] = EntryOf(ZCommaLesson);

  // Whole rows, by name in character-code order.
  const int n = UsedRows();
  for (int pass = 0; pass + 1 < n; ++pass)
    for (int i = 0; i + 1 < n - pass; ++i)
      if (LessonList[i + 1].name < LessonList[i].name)
        std::swap(LessonList[i], LessonList[i + 1]);

  // Only capitals and digits are indexed; a lower-case first letter is not.
  FirstCharIndex.fill(0);
  for (int i = 0; i < n; ++i) {
    const auto first = static_cast<uint8_t>(LessonList[i].name[0]);
    if (first >= 'a' && first <= 'z') continue;
    const int slot = FirstCharSlot(first);
    if (slot != 0 && FirstCharIndex[slot] == 0)
      FirstCharIndex[slot] = static_cast<uint8_t>(i + 1);
  }
}

std::string LessonFileName(int row) {
  if (row < 1 || row > kLessonListRows) return {};
  const LessonEntry& entry = LessonList[row - 1];
  if (entry.name.empty()) return {};
  return entry.name + "." + entry.extension;
}

std::string NameBeforeDot(std::string_view fileName) {
  const size_t pathEnd = fileName.find_last_of(":\\");
  if (pathEnd != std::string_view::npos) fileName.remove_prefix(pathEnd + 1);
  return std::string(fileName.substr(0, fileName.find('.')));
}

}  // namespace kq
