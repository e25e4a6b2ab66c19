// What the terminal named by TERM can do, as far as drawing the 80 x 25
// screen is concerned: whether it can place its cursor at all, whether it
// has colours, how its cursor shape is set and how it scrolls a band of rows.
// Read from the compiled terminfo entry where one is installed, else guessed
// from the name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_interface/host.h"

namespace kq {

// How the cursor's shape is chosen on this terminal.
enum class CursorStyleKind : uint8_t {
  Decscusr,      // CSI n SP q (xterm and most emulators)
  LinuxConsole,  // CSI ? n c (the Linux console's own sequence)
  None,          // the terminal has no way; the shape is left alone
};

// How the terminal moves a band of whole rows, as its terminfo entry says:
// a scroll region set with CSI top;bottom r, then one row at a time (`up`,
// `down`: the literal ind and ri strings) or n rows at once (CSI n S / T).
// Nothing is used that the entry does not name in exactly that form.
struct ScrollCaps {
  bool region = false;  // csr is the DECSTBM sequence
  std::string up, down;
  bool upByCount = false, downByCount = false;
  // Rows scrolled in take the background colour in force (bce).
  bool blankInBackground = false;
  // They are drawn again all the same: the screen readers that emulate the
  // Linux console (Fenrir's own terminal, on pyte) fill them in default
  // colours whatever its terminfo entry says.
  bool redrawScrolledIn = false;
  bool CanScrollUp() const { return region && (!up.empty() || upByCount); }
  bool CanScrollDown() const {
    return region && (!down.empty() || downByCount);
  }
};

struct TerminalCaps {
  DisplayKind display = DisplayKind::Unsupported;
  CursorStyleKind cursorStyle = CursorStyleKind::None;
  bool linuxConsole = false;  // TERM names the Linux console
  ScrollCaps scroll;          // none without a terminfo entry
};

// The capabilities taken from a compiled terminfo entry.
struct TermInfoEntry {
  int colors = -1;             // max_colors, -1 when absent
  bool cursorAddress = false;  // cup present
  bool backColorErase = false;
  // Empty when absent.
  std::string changeScrollRegion, scrollForward, scrollReverse, parmIndex,
      parmRindex;
};

// Parses a compiled terminfo entry (legacy 16-bit or extended 32-bit number
// format); nothing when the bytes are not one.
std::optional<TermInfoEntry> ParseTermInfo(const std::vector<uint8_t>& bytes);

// Finds and parses the entry for `term` in the usual terminfo directories
// ($TERMINFO, ~/.terminfo, $TERMINFO_DIRS, /etc, /lib, /usr/share).
std::optional<TermInfoEntry> LoadTermInfo(const std::string& term);

// Decides from TERM (nullptr when unset), NO_COLOR (nullptr when unset) and
// the terminfo entry if one was found.
TerminalCaps DecideTerminalCaps(const char* term, const char* noColor,
                                const std::optional<TermInfoEntry>& entry);

// The same for the running process's environment.
TerminalCaps DetectTerminalCaps();

}  // namespace kq
