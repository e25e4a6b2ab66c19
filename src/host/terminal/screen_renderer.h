// Turns the virtual PC's screen into the bytes that bring a terminal up to
// date. The screen model works out what changed since the last frame; this
// writes it: a band of rows that moved as a scroll in a scroll region, where
// the terminal has them, the changed cells' code page 437 in the terminal's
// character set (UTF-8 unless told) with their attributes as SGR, then the
// cursor's position, shape and visibility. Pure: it writes into a string and
// does no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/shared/pen.h"
#include "host/shared/screen_model.h"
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

  // The SGR parameters (without CSI and 'm') that show `attr`, starting
  // from a reset.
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
  void SetStyle(uint8_t attr, std::string& out);
  void MoveTo(int col, int row, const VideoState& video, std::string& out);
  void SetCursorLook(CursorShape shape, std::string& out);
  void Scroll(const ChangeList& changes, std::string& out);
  void ClearPastScreen(const RowMove& move, std::string& out);
  // Appends the glyphs of a run of cells.
  void AppendCells(const VideoState& video, const CellRun& run,
                   std::string& out) const;

  ColourMode colour_;
  CursorStyleKind cursorStyle_;
  BrightText bright_;
  const GlyphTable& glyphs_;
  // The same glyphs in slots of fixed size, so that a run of cells is
  // written without a string append for each (a whole screen is 2,000).
  struct GlyphBytes {
    char bytes[8];
    uint8_t size;
  };
  std::array<GlyphBytes, 256> glyphBytes_{};
  bool glyphsFit_ = true;  // no glyph is longer than a slot
  ScrollCaps scroll_;
  ScrollWays ways_;  // what the scroll caps allow the model
  int terminalCols_ = kScreenCols;
  ScreenModel screen_;
  Pen pen_;  // the terminal cursor
  Style style_;
  bool styleKnown_ = false;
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
