// Turns the virtual PC's screen into the bytes that bring a terminal up to
// date: only the cells that changed since the last frame, code page 437 in
// the terminal's character set (UTF-8 unless told), attributes as SGR, then the
// cursor's position, shape and visibility. When a band of whole rows moved up
// or down since the last frame (a window scrolled), a terminal that has
// scroll regions is told to scroll it first. Pure: it writes into a string
// and does no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/shared/row_move.h"
#include "host/terminal/output_charset.h"
#include "host/terminal/terminal_caps.h"
#include "host_interface/video.h"

namespace kq {

enum class ColourMode : uint8_t { Colour, Monochrome };

// How the bright text colours 8-15 are asked for.
enum class BrightText : uint8_t {
  Aixterm,  // SGR 90-97
  Bold,     // SGR 1 with 30-37: the Linux console, which keeps its bold
            // once 90-97 have set it, so 37 alone would stay bright
};

class ScreenRenderer {
 public:
  // `glyphs` must outlive the renderer. Without `scroll` (the default) moved
  // rows are drawn cell by cell.
  ScreenRenderer(ColourMode colour, CursorStyleKind cursorStyle,
                 BrightText bright = BrightText::Aixterm,
                 const GlyphTable& glyphs = Utf8Glyphs(),
                 const ScrollCaps& scroll = ScrollCaps());

  // The terminal's width, when known: past column 80 a row scrolled in must
  // be cleared back to the terminal's own colours.
  void SetTerminalWidth(int cols) { terminalCols_ = cols; }

  // Forget what the terminal shows (it was cleared, resized or disturbed):
  // the next Render draws every cell and sets attribute, cursor and shape.
  void Invalidate();

  // The terminal has just been cleared in its default colours to stand for
  // `video`'s blank cells: from now on they count as shown, so Render
  // leaves them as they are (and draws only the cells that are not blank).
  void AssumeClearedTo(const VideoState& video);

  // Appends to `out` what turns the terminal's screen into `video`.
  // Nothing at all when nothing changed.
  void Render(const VideoState& video, std::string& out);

  // Where the terminal cursor is after the last Render (1-based).
  int CursorCol() const { return col_; }
  int CursorRow() const { return row_; }

  // The SGR parameters (without CSI and 'm') that show `attr`, starting
  // from a reset; exposed for the tests and the exit sequence.
  std::string SgrFor(uint8_t attr) const;

 private:
  // What an attribute byte looks like on this terminal, reduced to what the
  // terminal is told (so that two attributes that look alike compare equal).
  struct Style {
    int fg = -1, bg = -1;  // SGR colour codes; -1 in monochrome
    bool bold = false, underline = false, blink = false, reverse = false,
         conceal = false;
    bool operator==(const Style&) const = default;
  };
  Style StyleOf(uint8_t attr) const;
  void SetStyle(const Style& style, std::string& out);
  void MoveTo(int col, int row, const VideoState& video, std::string& out);
  void PutCell(const Cell& cell, std::string& out);
  void SetCursorLook(CursorShape shape, std::string& out);

  // The band of rows that moved since the last frame, where this terminal
  // can scroll it.
  RowMove FindMove(const VideoState& video) const;
  void ScrollRegion(const RowMove& move, const VideoState& video,
                    std::string& out);

  ColourMode colour_;
  CursorStyleKind cursorStyle_;
  BrightText bright_;
  const GlyphTable& glyphs_;
  ScrollCaps scroll_;
  int terminalCols_ = kScreenCols;
  ScreenCells shown_{};
  bool cellsKnown_ = false;
  int col_ = 0, row_ = 0;  // 0 = unknown
  Style style_;
  bool styleKnown_ = false;
  int shapeShown_ = -1;    // CursorShape other than Hidden, -1 = unknown
  int visibleShown_ = -1;  // 0 hidden, 1 visible, -1 unknown
};

// The notice shown instead of the screen while the terminal is smaller than
// 80 x 25, for a terminal of `cols` x `rows`: the sentence itself, the
// notice (the screen cleared, the sentence wrapped to the width) and the
// reminder (the sentence written again from the next line, where the
// cursor goes on: new text at the cursor, which a screen reader reads).
std::string TooSmallMessage(int cols, int rows);
std::string TooSmallNotice(int cols, int rows);
std::string TooSmallReminder(int cols, int rows);

}  // namespace kq
