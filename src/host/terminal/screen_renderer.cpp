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
      scroll_(scroll) {
  ways_.up = scroll.CanScrollUp();
  ways_.down = scroll.CanScrollDown();
  // Where the terminal fills uncovered rows with the background in force,
  // they are scrolled in blank in the colours most of their blanks want.
  // Monochrome styles (reverse, conceal) are not trusted to carry over;
  // there, without bce, and where the rows are drawn again anyway, every
  // cell is drawn.
  ways_.uncovered = scroll.blankInBackground && !scroll.redrawScrolledIn &&
                            colour == ColourMode::Colour
                        ? Uncovered::Blank
                        : Uncovered::Unknown;
  for (size_t b = 0; b < glyphs.size(); ++b) {
    const std::string& glyph = glyphs[b];
    glyphsFit_ = glyphsFit_ && glyph.size() <= sizeof(GlyphBytes::bytes);
    GlyphBytes& slot = glyphBytes_[b];
    slot.size = static_cast<uint8_t>(
        std::min(glyph.size(), sizeof(GlyphBytes::bytes)));
    std::memcpy(slot.bytes, glyph.data(), slot.size);
  }
}

void ScreenRenderer::AppendCells(const VideoState& video, const CellRun& run,
                                 std::string& out) const {
  if (!glyphsFit_) {
    for (int col = run.col; col < run.col + run.count; ++col)
      out += glyphs_[video.At(col, run.row).ch];
    return;
  }
  // Room for the longest glyph in every cell, each glyph copied as a whole
  // slot and the end cut back to what was written.
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(run.count) * sizeof(GlyphBytes::bytes));
  char* p = out.data() + at;
  for (int col = run.col; col < run.col + run.count; ++col) {
    const GlyphBytes& g = glyphBytes_[video.At(col, run.row).ch];
    std::memcpy(p, g.bytes, sizeof g.bytes);
    p += g.size;
  }
  out.resize(static_cast<size_t>(p - out.data()));
}

void ScreenRenderer::Invalidate() {
  screen_.Forget();
  pen_.Forget();
  styleKnown_ = false;
}

void ScreenRenderer::AssumeClearedTo(const VideoState& video) {
  Invalidate();
  screen_.AssumeClearedTo(video);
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

void ScreenRenderer::SetStyle(uint8_t attr, std::string& out) {
  const Style s = StyleOf(attr);
  if (styleKnown_ && s == style_) return;
  if (styleKnown_ && colour_ == ColourMode::Colour) {
    // Colours, brightness and blink are the only things that change here:
    // name only the ones that did.
    std::string seq = "\x1b[";
    if (s.bold != style_.bold) AppendParam(s.bold ? 1 : 22, seq);
    if (s.fg != style_.fg) AppendParam(s.fg, seq);
    if (s.bg != style_.bg) AppendParam(s.bg, seq);
    if (s.blink != style_.blink) AppendParam(s.blink ? 5 : 25, seq);
    out += seq + 'm';
  } else {
    out += "\x1b[" + SgrFor(attr) + 'm';
  }
  style_ = s;
  styleKnown_ = true;
}

void ScreenRenderer::MoveTo(int col, int row, const VideoState& video,
                            std::string& out) {
  if (pen_.At(col, row)) return;
  if (const int gap = pen_.GapTo(col, row)) {
    const size_t cufLength = gap == 1 ? 3 : 4 + (gap >= 10);
    // Rewriting a few unchanged cells in the current style is cheaper
    // than a cursor move.
    if (styleKnown_) {
      std::string cells;
      bool same = true;
      for (int c = pen_.col; c < col && same; ++c) {
        const Cell& cell = video.At(c, row);
        same = StyleOf(cell.attr) == style_;
        cells += glyphs_[cell.ch];
      }
      if (same && cells.size() <= cufLength) {
        out += cells;
        pen_.Place(col, row);
        return;
      }
    }
    AppendCuf(gap, out);
  } else {
    AppendCup(col, row, out);
  }
  pen_.Place(col, row);
}

void ScreenRenderer::SetCursorLook(CursorShape shape, std::string& out) {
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

void ScreenRenderer::Scroll(const ChangeList& changes, std::string& out) {
  const RowMove& move = changes.move;
  if (ways_.uncovered == Uncovered::Blank) {
    SetStyle(changes.fillAttr, out);
  } else if (scroll_.blankInBackground) {
    // They come in the terminal's own colours, as past column 80.
    out += "\x1b[0m";
    styleKnown_ = false;
  }

  const bool up = move.shift > 0;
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
    byCount = "\x1b[" + std::to_string(move.Rows()) + (up ? 'S' : 'T');
  if (!oneRow.empty() &&
      (byCount.empty() || oneRow.size() * move.Rows() <= byCount.size())) {
    for (int i = 0; i < move.Rows(); ++i) out += oneRow;
  } else {
    out += byCount;
  }
  out += "\x1b[r";  // the whole screen again; the cursor is home
  pen_.Forget();
  if (ways_.uncovered == Uncovered::Blank && terminalCols_ > kScreenCols)
    ClearPastScreen(move, out);
}

void ScreenRenderer::ClearPastScreen(const RowMove& move, std::string& out) {
  // A terminal wider than the screen filled the uncovered rows' far side
  // in the fill colours too: cleared back to the terminal's own.
  out += "\x1b[0m";
  const int first = move.FirstUncovered();
  for (int row = first; row < first + move.Rows(); ++row) {
    out += "\x1b[";
    AppendNumber(row + 1, out);
    out += ';';
    AppendNumber(kScreenCols + 1, out);
    out += "H\x1b[K";
  }
  styleKnown_ = false;
}

void ScreenRenderer::Render(const VideoState& video, std::string& out) {
  const ChangeList& changes = screen_.Update(video, ways_);
  if (changes.move.shift != 0) Scroll(changes, out);
  for (const CellRun& run : changes.runs) {
    MoveTo(run.col, run.row, video, out);
    SetStyle(run.attr, out);
    AppendCells(video, run, out);
    pen_.Wrote(run.count);
  }

  const bool hidden = video.cursorShape == CursorShape::Hidden;
  if (hidden && changes.visibilityChanged) out += "\x1b[?25l";
  // A hidden cursor is still placed: screen readers follow its position.
  MoveTo(changes.cursorCol, changes.cursorRow, video, out);
  if (!hidden) {
    if (changes.shapeChanged) SetCursorLook(video.cursorShape, out);
    if (changes.visibilityChanged) out += "\x1b[?25h";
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
