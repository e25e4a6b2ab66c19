#include "host/terminal/screen_renderer.h"

#include <algorithm>
#include <cstring>

namespace kq {
namespace {

// ANSI colour numbers for the CGA colours 0-7 (CGA has blue at 1, ANSI at 4).
constexpr int kAnsiOfCga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Rough brightness of the 16 CGA colours, to decide in monochrome whether
// a cell reads as light on dark or as reverse video.
constexpr int kBrightness[16] = {0, 1, 4,  6,  2,  3,  5,  7,
                                 8, 9, 12, 14, 10, 11, 13, 15};

void AppendNumber(int n, std::string& out) { out += std::to_string(n); }

void AppendCup(int col, int row, std::string& out) {
  out += "\x1b[";
  if (col != 1 || row != 1) {
    AppendNumber(row, out);
    out += ';';
    AppendNumber(col, out);
  }
  out += 'H';
}

void AppendCuf(int n, std::string& out) {
  out += "\x1b[";
  if (n != 1) AppendNumber(n, out);
  out += 'C';
}

void AppendParam(int n, std::string& out) {
  if (!out.empty() && out.back() != '[') out += ';';
  AppendNumber(n, out);
}

}  // namespace

ScreenRenderer::ScreenRenderer(ColourMode colour, CursorStyleKind cursorStyle,
                               BrightText bright, const GlyphTable& glyphs,
                               const ScrollCaps& scroll)
    : colour_(colour),
      cursorStyle_(cursorStyle),
      bright_(bright),
      glyphs_(glyphs),
      scroll_(scroll) {}

void ScreenRenderer::Invalidate() {
  cellsKnown_ = false;
  col_ = row_ = 0;
  styleKnown_ = false;
  shapeShown_ = -1;
  visibleShown_ = -1;
}

void ScreenRenderer::AssumeClearedTo(const VideoState& video) {
  Invalidate();
  for (int row = 1; row <= kScreenRows; ++row)
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell& cell = video.At(col, row);
      // A cell that is not blank must still be drawn: record it as
      // different from what it holds.
      shown_[row - 1][col - 1] =
          cell.ch == ' ' ? cell
                         : Cell{' ', static_cast<uint8_t>(cell.attr ^ 0xFF)};
    }
  cellsKnown_ = true;
}

ScreenRenderer::Style ScreenRenderer::StyleOf(uint8_t attr) const {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  Style s;
  s.blink = (attr & 0x80) != 0;
  if (colour_ == ColourMode::Colour) {
    const bool boldBright = bright_ == BrightText::Bold;
    s.fg = (fg < 8 || boldBright ? 30 : 90) + kAnsiOfCga[fg & 7];
    s.bold = boldBright && fg >= 8;
    s.bg = 40 + kAnsiOfCga[bg];
    return s;
  }
  // Monochrome, the way a monochrome adapter reads the same byte: equal
  // colours are invisible, a background brighter than the text is reverse
  // video, intensity is bold and blue on black is underlined.
  s.conceal = fg == bg;
  s.reverse = kBrightness[bg] > kBrightness[fg];
  s.bold = (fg & 8) != 0;
  s.underline = fg == 1 && bg == 0;
  return s;
}

std::string ScreenRenderer::SgrFor(uint8_t attr) const {
  const Style s = StyleOf(attr);
  std::string p = "0";
  auto add = [&p](int n) { p += ';' + std::to_string(n); };
  if (s.bold) add(1);
  if (s.underline) add(4);
  if (s.blink) add(5);
  if (s.reverse) add(7);
  if (s.conceal) add(8);
  if (s.fg >= 0) add(s.fg);
  if (s.bg >= 0) add(s.bg);
  return p;
}

void ScreenRenderer::SetStyle(const Style& s, std::string& out) {
  if (styleKnown_ && s == style_) return;
  std::string seq = "\x1b[";
  const bool colourDiff = styleKnown_ && colour_ == ColourMode::Colour;
  if (colourDiff) {
    // Colours, brightness and blink are the only things that change here:
    // name only the ones that did.
    if (s.bold != style_.bold) AppendParam(s.bold ? 1 : 22, seq);
    if (s.fg != style_.fg) AppendParam(s.fg, seq);
    if (s.bg != style_.bg) AppendParam(s.bg, seq);
    if (s.blink != style_.blink) AppendParam(s.blink ? 5 : 25, seq);
  } else {
    seq += '0';
    if (s.bold) AppendParam(1, seq);
    if (s.underline) AppendParam(4, seq);
    if (s.blink) AppendParam(5, seq);
    if (s.reverse) AppendParam(7, seq);
    if (s.conceal) AppendParam(8, seq);
    if (s.fg >= 0) AppendParam(s.fg, seq);
    if (s.bg >= 0) AppendParam(s.bg, seq);
  }
  seq += 'm';
  out += seq;
  style_ = s;
  styleKnown_ = true;
}

void ScreenRenderer::MoveTo(int col, int row, const VideoState& video,
                            std::string& out) {
  if (col == col_ && row == row_) return;
  if (row == row_ && col_ != 0 && col > col_) {
    const int gap = col - col_;
    const size_t cufLength = gap == 1 ? 3 : 4 + (gap >= 10);
    // Rewriting a few unchanged cells in the current style is cheaper
    // than a cursor move.
    if (cellsKnown_ && styleKnown_) {
      std::string cells;
      bool same = true;
      for (int c = col_; c < col && same; ++c) {
        const Cell& cell = video.At(c, row);
        same = StyleOf(cell.attr) == style_;
        cells += glyphs_[cell.ch];
      }
      if (same && cells.size() <= cufLength) {
        out += cells;
        col_ = col;
        return;
      }
    }
    AppendCuf(gap, out);
  } else {
    AppendCup(col, row, out);
  }
  col_ = col;
  row_ = row;
}

void ScreenRenderer::PutCell(const Cell& cell, std::string& out) {
  out += glyphs_[cell.ch];
  // Past the last column the position is left unknown: the terminal may
  // hold its cursor there or keep a pending wrap.
  col_ = col_ < kScreenCols ? col_ + 1 : 0;
}

void ScreenRenderer::SetCursorLook(CursorShape shape, std::string& out) {
  if (static_cast<int>(shape) == shapeShown_) return;
  shapeShown_ = static_cast<int>(shape);
  switch (cursorStyle_) {
    case CursorStyleKind::Decscusr: {
      // Blinking underline, blinking block, steady block.
      const int n = shape == CursorShape::Underline   ? 3
                    : shape == CursorShape::HalfBlock ? 1
                                                      : 2;
      out += "\x1b[" + std::to_string(n) + " q";
      break;
    }
    case CursorStyleKind::LinuxConsole: {
      // Underline, lower half, full block.
      const int n = shape == CursorShape::Underline   ? 2
                    : shape == CursorShape::HalfBlock ? 4
                                                      : 6;
      out += "\x1b[?" + std::to_string(n) + "c";
      break;
    }
    case CursorStyleKind::None:
      break;
  }
}

RowMove ScreenRenderer::FindMove(const VideoState& video) const {
  if (!cellsKnown_ || !scroll_.region) return RowMove{};
  return FindRowMove(shown_, video.cells, scroll_.CanScrollUp(),
                     scroll_.CanScrollDown());
}

void ScreenRenderer::ScrollRegion(const RowMove& move, const VideoState& video,
                                  std::string& out) {
  const bool up = move.shift > 0;
  const int rows = std::abs(move.shift);
  // The rows the scroll uncovers: at the bottom going up, at the top going
  // down.
  const int uncovered = up ? move.bottom - rows + 1 : move.top;

  // Where the terminal fills uncovered rows with the background in force,
  // scroll in the attribute of most of their blank cells, so that those
  // need no drawing after. Monochrome styles (reverse, conceal) are not
  // trusted to carry over; there, without bce, and where the rows are to be
  // drawn again anyway, they are drawn again.
  const bool fill = scroll_.blankInBackground && !scroll_.redrawScrolledIn &&
                    colour_ == ColourMode::Colour;
  uint8_t fillAttr = video.cells[uncovered][0].attr;
  if (fill) {
    std::array<int, 256> blanks{};
    int most = 0;
    for (int row = uncovered; row < uncovered + rows; ++row)
      for (const Cell& cell : video.cells[row])
        if (cell.ch == ' ' && ++blanks[cell.attr] > most) {
          most = blanks[cell.attr];
          fillAttr = cell.attr;
        }
    SetStyle(StyleOf(fillAttr), out);
  } else if (scroll_.blankInBackground) {
    // They come in the terminal's own colours, as past column 80.
    out += "\x1b[0m";
    styleKnown_ = false;
  }

  out += "\x1b[";
  AppendNumber(move.top + 1, out);
  out += ';';
  AppendNumber(move.bottom + 1, out);
  out += 'r';
  // The region set, the cursor goes to its bottom row to scroll up, to its
  // top row to scroll down.
  out += "\x1b[";
  AppendNumber((up ? move.bottom : move.top) + 1, out);
  out += 'H';
  const std::string& oneRow = up ? scroll_.up : scroll_.down;
  std::string byCount;
  if (up ? scroll_.upByCount : scroll_.downByCount)
    byCount = "\x1b[" + std::to_string(rows) + (up ? 'S' : 'T');
  if (!oneRow.empty() &&
      (byCount.empty() || oneRow.size() * rows <= byCount.size())) {
    for (int i = 0; i < rows; ++i) out += oneRow;
  } else {
    out += byCount;
  }
  out += "\x1b[r";  // the whole screen again; the cursor is home
  col_ = row_ = 0;

  if (up) {
    for (int row = move.top; row < uncovered; ++row)
      shown_[row] = shown_[row + rows];
  } else {
    for (int row = move.bottom; row >= move.top + rows; --row)
      shown_[row] = shown_[row - rows];
  }
  for (int row = uncovered; row < uncovered + rows; ++row)
    for (int col = 0; col < kScreenCols; ++col) {
      const uint8_t want = video.cells[row][col].attr;
      // Not filled: recorded as different from anything it should show.
      shown_[row][col] =
          Cell{' ', fill ? fillAttr : static_cast<uint8_t>(want ^ 0xFF)};
    }

  // A terminal wider than the screen filled the uncovered rows' far side
  // in that background too: clear it back to the terminal's own colours.
  if (fill && terminalCols_ > kScreenCols) {
    out += "\x1b[0m";
    for (int row = uncovered; row < uncovered + rows; ++row) {
      out += "\x1b[";
      AppendNumber(row + 1, out);
      out += ';';
      AppendNumber(kScreenCols + 1, out);
      out += "H\x1b[K";
    }
    styleKnown_ = false;
  }
}

void ScreenRenderer::Render(const VideoState& video, std::string& out) {
  static_assert(sizeof(Cell) == 2, "rows are compared as raw bytes");
  if (const RowMove move = FindMove(video); move.shift != 0)
    ScrollRegion(move, video, out);
  for (int row = 1; row <= kScreenRows; ++row) {
    // Most presents change a row or two: skip unchanged rows in one compare.
    if (cellsKnown_ &&
        std::memcmp(shown_[row - 1].data(), video.cells[row - 1].data(),
                    sizeof(shown_[row - 1])) == 0)
      continue;
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell& want = video.At(col, row);
      Cell& shown = shown_[row - 1][col - 1];
      if (cellsKnown_ && shown == want) continue;
      MoveTo(col, row, video, out);
      SetStyle(StyleOf(want.attr), out);
      PutCell(want, out);
      shown = want;
    }
  }
  cellsKnown_ = true;

  const int col = std::clamp(video.cursorCol, 1, kScreenCols);
  const int row = std::clamp(video.cursorRow, 1, kScreenRows);
  const bool hidden = video.cursorShape == CursorShape::Hidden;
  if (hidden && visibleShown_ != 0) {
    out += "\x1b[?25l";
    visibleShown_ = 0;
  }
  // A hidden cursor is still placed: screen readers follow its position.
  MoveTo(col, row, video, out);
  if (!hidden) {
    SetCursorLook(video.cursorShape, out);
    if (visibleShown_ != 1) {
      out += "\x1b[?25h";
      visibleShown_ = 1;
    }
  }
}

std::string TooSmallMessage(int cols, int rows) {
  return "Keyquill needs a terminal of at least 80 columns and 25 rows; this "
         "one is " +
         std::to_string(cols) + " x " + std::to_string(rows) +
         ". Please make it larger.";
}

namespace {

// `text` broken at spaces into lines of at most `width` columns, joined by
// CR LF (a longer word is cut).
std::string WrapToWidth(const std::string& text, int width) {
  const size_t w = static_cast<size_t>(std::max(width, 1));
  std::string out, line;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos).substr(0, w);
    pos = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() > w) {
      out += line + "\r\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return out + line;
}

}  // namespace

std::string TooSmallNotice(int cols, int rows) {
  return "\x1b[0m\x1b[H\x1b[2J\x1b[?25h" +
         WrapToWidth(TooSmallMessage(cols, rows), cols);
}

std::string TooSmallReminder(int cols, int rows) {
  return "\r\n" + WrapToWidth(TooSmallMessage(cols, rows), cols);
}

}  // namespace kq
