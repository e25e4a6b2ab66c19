/*
 * Works out what a terminal can do from TERM, NO_COLOR and the compiled terminfo entry, if one is
 * found. DetectTerminalCaps reads the environment, LoadTermInfo walks the directories in order,
 * LookIn tries both file layouts in each, and ParseTermInfo turns the bytes into a TermInfoEntry.
 * DecideTerminalCaps then combines entry and name without touching the environment or the disk.
 * With an entry the name still picks the cursor style, but colours and scrolling come from the
 * entry; without one the name alone decides, and scrolling stays off.
 */
#include "host/terminal/terminal_caps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kq {
namespace {

// Indexes in the terminfo boolean, number and string sections (term.h
// order).
constexpr int kBackColorEraseIndex = 28;
constexpr int kMaxColorsIndex = 13;
constexpr int kChangeScrollRegionIndex = 3;
constexpr int kCursorAddressIndex = 10;
constexpr int kParmIndexIndex = 109;
constexpr int kParmRindexIndex = 113;
constexpr int kScrollForwardIndex = 129;
constexpr int kScrollReverseIndex = 130;
constexpr uint16_t kMagicLegacy = 0432;  // 16-bit numbers
constexpr uint16_t kMagic32 = 01036;     // 32-bit numbers

// Little-endian and signed, so the bytes FF FF read as -1, the mark of an absent capability. The
// caller must have checked that at + 1 lies inside the buffer.
int16_t Read16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}

int32_t Read32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[at]) |
                              (static_cast<uint32_t>(b[at + 1]) << 8) |
                              (static_cast<uint32_t>(b[at + 2]) << 16) |
                              (static_cast<uint32_t>(b[at + 3]) << 24));
}

// True means only that the file opened: an empty or unreadable one gives few or no bytes, which
// ParseTermInfo then refuses.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  uint8_t buf[4096];
  size_t n;
  // Reading stops at 1 MiB, so a larger file is cut short rather than refused.
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && out.size() < (1u << 20))
    out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return true;
}

// Entries live under their first letter, or under its hex code (macOS).
std::optional<TermInfoEntry> LookIn(const std::string& dir,
                                    const std::string& term) {
  // TERMINFO may be set but empty, and the path would then start at the root directory. `term`
  // must not be empty, since its first letter is used below.
  if (dir.empty()) return std::nullopt;
  char hex[3];
  // Without the cast a negative char would be sign-extended and print as ffffff... instead of two
  // digits. For "xterm" the two subdirectories are "x" and "78".
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
    std::vector<uint8_t> bytes;
    if (ReadFile(dir + "/" + sub + "/" + term, bytes)) {
      // A file that does not parse does not end the search; the other layout and the later
      // directories still get their turn.
      if (auto entry = ParseTermInfo(bytes)) return entry;
    }
  }
  return std::nullopt;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Terminal families that position the cursor and have colours, for when
// no terminfo entry is installed (a login from another machine, say).
constexpr std::string_view kColourFamilies[] = {
    "xterm",     "screen",     "tmux",   "linux",       "rxvt",    "kitty",
    "alacritty", "foot",       "st",     "konsole",     "gnome",   "vte",
    "putty",     "ansi",       "cygwin", "wezterm",     "iterm",   "contour",
    "mlterm",    "eterm",      "Eterm",  "ms-terminal", "mintty",  "cons25",
    "pcansi",    "mach-color", "hurd",   "terminator",  "termite", "ghostty",
};
constexpr std::string_view kMonoFamilies[] = {"vt", "mach"};

// A one-row scroll string that can be sent as it stands: no parameters, no
// padding, short.
bool Literal(const std::string& s) {
  // In terminfo strings '%' introduces a parameter and "$<" a padding delay, and both would need
  // expanding before being sent.
  return !s.empty() && s.size() <= 8 && s.find('%') == std::string::npos &&
         s.find("$<") == std::string::npos;
}

ScrollCaps ScrollCapsOf(const TermInfoEntry& e) {
  ScrollCaps s;
  // Any other wording leaves every field false or empty, so moved rows are redrawn instead of
  // scrolled.
  if (e.changeScrollRegion != "\x1b[%i%p1%d;%p2%dr") return s;
  if (Literal(e.scrollForward)) s.up = e.scrollForward;
  if (Literal(e.scrollReverse)) s.down = e.scrollReverse;
  s.upByCount = e.parmIndex == "\x1b[%p1%dS";
  s.downByCount = e.parmRindex == "\x1b[%p1%dT";
  s.region = !s.up.empty() || !s.down.empty() || s.upByCount || s.downByCount;
  s.blankInBackground = s.region && e.backColorErase;
  return s;
}

}  // namespace

std::optional<TermInfoEntry> ParseTermInfo(const std::vector<uint8_t>& b) {
  if (b.size() < 12) return std::nullopt;
  const uint16_t magic = static_cast<uint16_t>(Read16(b, 0));
  if (magic != kMagicLegacy && magic != kMagic32) return std::nullopt;
  // Only the numbers widen in the 32-bit format; the header and the string offsets stay 16-bit.
  const size_t numberSize = magic == kMagic32 ? 4 : 2;
  const int16_t namesSize = Read16(b, 2);
  const int16_t boolCount = Read16(b, 4);
  const int16_t numCount = Read16(b, 6);
  const int16_t strCount = Read16(b, 8);
  const int16_t strTableSize = Read16(b, 10);
  if (namesSize < 0 || boolCount < 0 || numCount < 0 || strCount < 0 ||
      strTableSize < 0)
    return std::nullopt;

  // With 23 bytes of names and 38 booleans this gives 12 + 23 + 38 = 73, padded to 74.
  size_t at = 12 + static_cast<size_t>(namesSize) + boolCount;
  if (at % 2) ++at;  // numbers start on an even byte
  const size_t numbersAt = at;
  const size_t stringsAt = numbersAt + numberSize * numCount;
  const size_t tableAt = stringsAt + 2 * static_cast<size_t>(strCount);
  // This one check covers every section read below. Bytes after the string table are allowed and
  // ignored.
  if (tableAt + strTableSize > b.size()) return std::nullopt;

  TermInfoEntry entry;
  entry.backColorErase = boolCount > kBackColorEraseIndex &&
                         b[12 + namesSize + kBackColorEraseIndex] == 1;
  if (numCount > kMaxColorsIndex) {
    const size_t pos = numbersAt + numberSize * kMaxColorsIndex;
    entry.colors = numberSize == 4 ? Read32(b, pos) : Read16(b, pos);
    // A cancelled number is stored as -2; it is folded into -1, absent.
    if (entry.colors < 0) entry.colors = -1;
  }
  // A string's offset into the table; negative when absent or cancelled.
  auto offsetOf = [&](int index) -> int {
    if (strCount <= index) return -1;
    const int16_t offset = Read16(b, stringsAt + 2 * index);
    return offset < strTableSize ? offset : -1;
  };
  auto stringAt = [&](int index) {
    const int offset = offsetOf(index);
    if (offset < 0) return std::string();
    const auto* start = reinterpret_cast<const char*>(b.data() + tableAt);
    // The length is bounded by the rest of the table, in case the last string has no terminating
    // NUL.
    return std::string(
        start + offset,
        strnlen(start + offset, static_cast<size_t>(strTableSize - offset)));
  };
  entry.cursorAddress = offsetOf(kCursorAddressIndex) >= 0;
  entry.changeScrollRegion = stringAt(kChangeScrollRegionIndex);
  entry.scrollForward = stringAt(kScrollForwardIndex);
  entry.scrollReverse = stringAt(kScrollReverseIndex);
  entry.parmIndex = stringAt(kParmIndexIndex);
  entry.parmRindex = stringAt(kParmRindexIndex);
  return entry;
}

std::optional<TermInfoEntry> LoadTermInfo(const std::string& term) {
  // A slash in the name would make the path lead out of the terminfo directories.
  if (term.empty() || term.find('/') != std::string::npos) return std::nullopt;
  std::vector<std::string> dirs;
  if (const char* t = std::getenv("TERMINFO")) dirs.push_back(t);
  if (const char* home = std::getenv("HOME"))
    dirs.push_back(std::string(home) + "/.terminfo");
  if (const char* list = std::getenv("TERMINFO_DIRS")) {
    std::string_view rest = list;
    while (true) {
      const size_t colon = rest.find(':');
      // "/a::/b" yields "/a", an empty item and "/b"; with no colon left, npos takes the whole
      // remainder.
      std::string_view item = rest.substr(0, colon);
      // An empty item stands for the system directories, added below.
      if (!item.empty()) dirs.emplace_back(item);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* d : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                        "/usr/lib/terminfo"})
    dirs.emplace_back(d);
  // The first entry that parses wins, so the user's own directories override the system's.
  for (const std::string& dir : dirs)
    if (auto entry = LookIn(dir, term)) return entry;
  return std::nullopt;
}

TerminalCaps DecideTerminalCaps(const char* term, const char* noColor,
                                const std::optional<TermInfoEntry>& entry) {
  TerminalCaps caps;
  const std::string_view name = term ? term : "";
  // The defaults returned here mean Unsupported, with no cursor style and no scrolling.
  if (name.empty() || name == "dumb") return caps;
  caps.linuxConsole = StartsWith(name, "linux");
  caps.cursorStyle = caps.linuxConsole ? CursorStyleKind::LinuxConsole
                                       : CursorStyleKind::Decscusr;

  bool colours = false;
  if (entry) {
    if (!entry->cursorAddress) {
      // The style was set from the name above and must be undone; display is still Unsupported.
      caps.cursorStyle = CursorStyleKind::None;
      return caps;
    }
    colours = entry->colors >= 8;
    caps.scroll = ScrollCapsOf(*entry);
    caps.scroll.redrawScrolledIn = caps.linuxConsole;
  } else {
    bool known = false;
    for (std::string_view family : kColourFamilies)
      if (StartsWith(name, family)) known = colours = true;
    // "xterm-mono" stays known but loses its colours, so it ends up Monochrome.
    if (name.find("mono") != std::string_view::npos) colours = false;
    // "vt100" becomes known here without colours, while "vte" and "mach-color" already matched as
    // colour families.
    for (std::string_view family : kMonoFamilies)
      if (!colours && StartsWith(name, family)) known = true;
    if (!known) {
      caps.cursorStyle = CursorStyleKind::None;
      return caps;
    }
  }
  // NO_COLOR counts only when it holds something (no-color.org).
  if (noColor && *noColor) colours = false;
  caps.display = colours ? DisplayKind::Colour : DisplayKind::Monochrome;
  return caps;
}

TerminalCaps DetectTerminalCaps() {
  const char* term = std::getenv("TERM");
  std::optional<TermInfoEntry> entry;
  if (term && *term) entry = LoadTermInfo(term);
  return DecideTerminalCaps(term, std::getenv("NO_COLOR"), entry);
}

}  // namespace kq
