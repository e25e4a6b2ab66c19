/*
 * Translates two plain-text drawings into code page 437 block characters on first use and then
 * hands out the same converted rows for the rest of the process. ToBlocks does one row, Convert a
 * whole group.
 */
#include "shell/title_art.h"

namespace kq {
namespace {

// Drawn with stand-ins that read well here: # full block, [ left half,
// ] right half, _ lower half.
constexpr std::array<const char*, kArtRows> kKey = {
    "#  # #### #  #", "# ][ #    ]__[", "##[  ###   ## ",
    "# ][ #     ## ", "#  # ####  ## ",
};

constexpr std::array<const char*, kArtRows> kQuill = {
    "]#####[  ##   ##  ####  ##      ##    ",
    "##   ##  ##   ##   ##   ##      ##    ",
    "##   ##  ##   ##   ##   ##      ##    ",
    "## ]##[  ##   ##   ##   ##      ##    ",
    "]####]#  ]#####[  ####  ######  ######",
};

// Writes exactly one byte per drawing character, so a converted row is as wide as its drawing: 14
// for "KEY" and 38 for "QUILL", the widths the fixed columns are worked out from.
std::string ToBlocks(const char* drawing) {
  std::string row;
  for (const char* p = drawing; *p; ++p) {
    switch (*p) {
      case '#':
        row += static_cast<char>(219);
        break;
      case '[':
        row += static_cast<char>(221);
        break;
      case ']':
        row += static_cast<char>(222);
        break;
      case '_':
        row += static_cast<char>(220);
        break;
      default:
        row += ' ';
        break;
    }
  }
  return row;
}

ArtGroup Convert(const std::array<const char*, kArtRows>& drawing) {
  ArtGroup group;
  for (int i = 0; i < kArtRows; ++i) group[i] = ToBlocks(drawing[i]);
  return group;
}

}  // namespace

const ArtGroup& TitleArtGroup1() {
  // Converted on the first call; the static keeps the returned reference valid afterwards.
  static const ArtGroup group = Convert(kKey);
  return group;
}

const ArtGroup& TitleArtGroup2() {
  static const ArtGroup group = Convert(kQuill);
  return group;
}

}  // namespace kq
