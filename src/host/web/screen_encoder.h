// The messages the web host sends to the page, as text: a small terminal of
// its own, whose commands are the bytes below. doc/page-protocol.md is
// their description.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/shared/pen.h"
#include "host/shared/screen_model.h"
#include "host_interface/video.h"

namespace kq::web {

inline constexpr char kMovePen = '\x01';
inline constexpr char kPenColours = '\x02';
inline constexpr char kCursorShape = '\x03';
inline constexpr char kUtterance = '\x04';
inline constexpr char kToneStart = '\x05';
inline constexpr char kToneStop = '\x06';
inline constexpr char kBell = '\x07';
inline constexpr char kProgramEnd = '\x08';
inline constexpr char kRecolour = '\x0b';
inline constexpr char kScrollRows = '\x0c';
inline constexpr char kEchoUtterance = '\x0e';
inline constexpr char kHeartbeatAnswer = '\x0f';

// Turns the screen model's change list into the commands that bring the
// page's screen up to date: a scroll where a band of rows moved, then only
// the cells still changed, the cursor last.
class ScreenEncoder {
 public:
  ScreenEncoder();

  // Appends to `out` what turns the page's screen into `video`; nothing
  // when nothing changed.
  void Encode(const VideoState& video, std::string& out);

 private:
  void MovePen(int col, int row, std::string& out);
  void SetColours(uint8_t attr, std::string& out);
  void ScrollRows(const RowMove& move, std::string& out);
  void WriteRun(const CellRun& run, const VideoState& video, std::string& out);

  ScreenModel screen_;  // what the page shows
  Pen pen_{1, 1};
  uint8_t penAttr_ = 0x07;
};

// The other commands, appended to `out`.
// `command` kUtterance, or kEchoUtterance for the echo of a typed key.
void AppendUtterance(std::string_view utf8, std::string& out,
                     char command = kUtterance);
void AppendToneStart(unsigned hz, int64_t atMs, std::string& out);
void AppendToneStop(int64_t atMs, std::string& out);
void AppendProgramEnd(int exitCode, std::string& out);

}  // namespace kq::web
