#include "host/web/screen_encoder.h"

#include <cstdio>

#include "host/shared/cp437.h"
#include "host/shared/row_move.h"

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

void ScreenEncoder::MovePen(int col, int row, std::string& out) {
  if (col == penCol_ && row == penRow_) return;
  out += kMovePen;
  out += static_cast<char>(32 + col);
  out += static_cast<char>(32 + row);
  penCol_ = col;
  penRow_ = row;
}

void ScreenEncoder::SetColours(uint8_t attr, std::string& out) {
  if (attr == penAttr_) return;
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", attr);
  out += kPenColours;
  out += hex;
  penAttr_ = attr;
}

void ScreenEncoder::ScrollMovedRows(const VideoState& video, std::string& out) {
  const RowMove move = FindRowMove(shown_.cells, video.cells, true, true);
  if (move.shift == 0) return;
  out += kScrollRows;
  out += static_cast<char>(32 + move.top + 1);
  out += static_cast<char>(32 + move.bottom + 1);
  out += static_cast<char>(57 + move.shift);
  // What the page now shows, row for row, as it does it.
  auto& cells = shown_.cells;
  if (move.shift > 0) {
    for (int row = move.top; row <= move.bottom - move.shift; ++row)
      cells[row] = cells[row + move.shift];
  } else {
    for (int row = move.bottom; row >= move.top - move.shift; --row)
      cells[row] = cells[row + move.shift];
  }
}

void ScreenEncoder::Encode(const VideoState& video, std::string& out) {
  ScrollMovedRows(video, out);
  for (int row = 1; row <= kScreenRows; ++row) {
    const auto& now = video.cells[row - 1];
    const auto& was = shown_.cells[row - 1];
    for (int col = 1; col <= kScreenCols; ++col) {
      if (now[col - 1] == was[col - 1]) continue;
      // Cells that only change colour, all to the same: recoloured, their
      // characters not sent again (a highlight bar moving).
      int same = 0;
      while (col + same <= kScreenCols &&
             now[col + same - 1].ch == was[col + same - 1].ch &&
             now[col + same - 1].attr != was[col + same - 1].attr &&
             now[col + same - 1].attr == now[col - 1].attr)
        ++same;
      if (same >= kMinRecolour) {
        MovePen(col, row, out);
        SetColours(now[col - 1].attr, out);
        out += kRecolour;
        out += static_cast<char>(32 + same);
        col += same - 1;
        penCol_ = col + 1;
        continue;
      }
      // A short run of unchanged cells since the pen, in its colours, is
      // written again instead of jumped.
      if (row == penRow_ && col > penCol_ && col - penCol_ <= kMaxRewrite) {
        bool rewrite = true;
        for (int c = penCol_; c < col; ++c)
          rewrite &= now[c - 1].attr == penAttr_;
        if (rewrite) {
          for (int c = penCol_; c < col; ++c) out += Cp437ToUtf8(now[c - 1].ch);
          penCol_ = col;
        }
      }
      MovePen(col, row, out);
      const Cell& cell = now[col - 1];
      SetColours(cell.attr, out);
      out += Cp437ToUtf8(cell.ch);
      // The pen stays on its row: past the last column it is nowhere.
      penCol_ = col + 1;
    }
  }
  shown_.cells = video.cells;
  MovePen(video.cursorCol, video.cursorRow, out);
  if (video.cursorShape != shown_.cursorShape) {
    out += kCursorShape;
    out += ShapeDigit(video.cursorShape);
    shown_.cursorShape = video.cursorShape;
  }
}

void AppendUtterance(std::string_view utf8, std::string& out) {
  out += kUtterance;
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
