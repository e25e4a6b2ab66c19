#include "host/web/screen_encoder.h"

#include <cstdio>

#include "host/shared/cp437.h"

namespace kq::web {
namespace {

// Unchanged cells this many or fewer, in the pen's colours, are cheaper to
// write again than to jump over.
constexpr int kMaxRewrite = 2;
// A recolour costs two bytes: worth it from three cells on.
constexpr int kMinRecolour = 3;

char ShapeDigit(CursorShape shape) {
  return static_cast<char>('0' + static_cast<int>(shape));
}

}  // namespace

ScreenEncoder::ScreenEncoder() { screen_.AssumeShown(VideoState()); }

void ScreenEncoder::MovePen(int col, int row, std::string& out) {
  if (pen_.At(col, row)) return;
  out += kMovePen;
  out += static_cast<char>(32 + col);
  out += static_cast<char>(32 + row);
  pen_.Place(col, row);
}

void ScreenEncoder::SetColours(uint8_t attr, std::string& out) {
  if (attr == penAttr_) return;
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", attr);
  out += kPenColours;
  out += hex;
  penAttr_ = attr;
}

void ScreenEncoder::ScrollRows(const RowMove& move, std::string& out) {
  out += kScrollRows;
  out += static_cast<char>(32 + move.top + 1);
  out += static_cast<char>(32 + move.bottom + 1);
  out += static_cast<char>(57 + move.shift);
}

void ScreenEncoder::WriteRun(const CellRun& run, const VideoState& video,
                             std::string& out) {
  // Cells that only change colour: recoloured, their characters not sent
  // again (a highlight bar moving).
  if (run.recolour && run.count >= kMinRecolour) {
    MovePen(run.col, run.row, out);
    SetColours(run.attr, out);
    out += kRecolour;
    out += static_cast<char>(32 + run.count);
    pen_.Wrote(run.count);
    return;
  }
  auto write = [&](int from, int to) {
    for (int col = from; col < to; ++col)
      out += Cp437ToUtf8(video.At(col, run.row).ch);
    pen_.Wrote(to - from);
  };
  // A short gap of unchanged cells since the pen, in its colours, is
  // written again instead of jumped.
  const int gap = pen_.GapTo(run.col, run.row);
  bool rewrite = gap > 0 && gap <= kMaxRewrite;
  for (int col = pen_.col; rewrite && col < run.col; ++col)
    rewrite = video.At(col, run.row).attr == penAttr_;
  if (rewrite) write(pen_.col, run.col);
  MovePen(run.col, run.row, out);
  SetColours(run.attr, out);
  write(run.col, run.col + run.count);
}

void ScreenEncoder::Encode(const VideoState& video, std::string& out) {
  // The page keeps what the rows a scroll uncovers held; the pen stays.
  constexpr ScrollWays kPageScrolls{true, true, Uncovered::Kept};
  const ChangeList& changes = screen_.Update(video, kPageScrolls);
  if (changes.move.shift != 0) ScrollRows(changes.move, out);
  for (const CellRun& run : changes.runs) WriteRun(run, video, out);
  MovePen(changes.cursorCol, changes.cursorRow, out);
  if (changes.visibilityChanged || changes.shapeChanged) {
    out += kCursorShape;
    out += ShapeDigit(video.cursorShape);
  }
}

void AppendUtterance(std::string_view utf8, std::string& out, char command) {
  out += command;
  for (char c : utf8) {
    // Only line breaks among the control characters: nothing may read as
    // a command.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\n') continue;
    out += c;
  }
}

void AppendToneStart(unsigned hz, int64_t atMs, std::string& out) {
  out += kToneStart;
  out += std::to_string(hz);
  out += ',';
  out += std::to_string(atMs);
  out += ';';
}

void AppendToneStop(int64_t atMs, std::string& out) {
  out += kToneStop;
  out += std::to_string(atMs);
  out += ';';
}

void AppendProgramEnd(int exitCode, std::string& out) {
  out += kProgramEnd;
  out += std::to_string(exitCode);
  out += ';';
}

}  // namespace kq::web
