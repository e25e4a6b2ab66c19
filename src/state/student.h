// Who is working and with which settings: set by the shell at start-up,
// read by the activities.
#pragma once

#include <cstdint>
#include <string>

namespace kq {

// The name asked for before the menu, in capitals.
extern std::string StudentName;

struct StudentSettingsRecord {
  bool TimeGauge;
  bool ShowLineResults;
  uint8_t IdlePromptSeconds;
  uint8_t GoalWpm;
  uint8_t GoalAccuracy;  // percent
};
constexpr StudentSettingsRecord kDefaultStudentSettings = {true, true, 10, 12,
                                                           80};
extern StudentSettingsRecord StudentSettings;

}  // namespace kq
