// The messages the web host sends to the page, as text: a small terminal of
// its own. Cell text is written at the pen in the pen's colours and moves
// the pen on; the pen is also the cursor, so after a message the cursor is
// where the pen stopped. Bytes 0x01-0x08 start a command (cell text and
// utterances never hold them: code page 437's control range shows as
// symbols, and spoken text keeps only line breaks):
//
//   \x01 C R        pen to column C, row R (each 32 + the 1-based number)
//   \x02 HH         pen colours: the attribute byte in two hex digits
//   \x03 S          cursor shape: 0 underline, 1 half block, 2 block, 3 hidden
//   \x04 text       an utterance, up to the next command or the message end
//   \x05 HZ , MS ;  the speaker starts a square wave of HZ at MS (host time)
//   \x06 MS ;       the speaker stops at MS
//   \x07            the bell
//   \x08 CODE ;     the program ended with exit code CODE
//   \x0b N          the next N cells (32 + N) take the pen colours, their
//                   characters kept; the pen moves past them
//   \x0c T B S      rows T to B (32 + the 1-based number) scroll by S rows
//                   (57 + S: up when S is positive, down when negative):
//                   each row of the band takes the row S further on; the
//                   rows the move uncovers keep what they held, and the
//                   cells still different follow; the pen stays
//
// A page starts with all cells blank in attribute 07 and the pen at 1,1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// Turns screens into the commands that bring the page's screen up to date:
// a scroll where a band of rows moved, then only the cells still changed,
// the cursor last.
class ScreenEncoder {
 public:
  // Appends to `out` what turns the page's screen into `video`; nothing
  // when nothing changed.
  void Encode(const VideoState& video, std::string& out);

 private:
  void MovePen(int col, int row, std::string& out);
  void SetColours(uint8_t attr, std::string& out);
  void ScrollMovedRows(const VideoState& video, std::string& out);

  VideoState shown_;  // what the page shows
  int penCol_ = 1, penRow_ = 1;
  uint8_t penAttr_ = 0x07;
};

// The other commands, appended to `out`.
void AppendUtterance(std::string_view utf8, std::string& out);
void AppendToneStart(unsigned hz, int64_t atMs, std::string& out);
void AppendToneStop(int64_t atMs, std::string& out);
void AppendProgramEnd(int exitCode, std::string& out);

}  // namespace kq::web
