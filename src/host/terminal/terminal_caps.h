// What the terminal named by TERM can do, as far as drawing the 80 x 25
// screen is concerned: whether it can place its cursor at all, whether it
// has colours, and how its cursor shape is set. Read from the compiled
// terminfo entry where one is installed, else guessed from the name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/interface/host.h"

namespace kq {

// How the cursor's shape is chosen on this terminal.
enum class CursorStyleKind : uint8_t {
  Decscusr,      // CSI n SP q (xterm and most emulators)
  LinuxConsole,  // CSI ? n c (the Linux console's own sequence)
  None,          // the terminal has no way; the shape is left alone
};

struct TerminalCaps {
  DisplayKind display = DisplayKind::Unsupported;
  CursorStyleKind cursorStyle = CursorStyleKind::None;
  bool linuxConsole = false;  // TERM names the Linux console
};

// The two capabilities taken from a compiled terminfo entry.
struct TermInfoEntry {
  int colors = -1;             // max_colors, -1 when absent
  bool cursorAddress = false;  // cup present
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
