/*
 * Checks two steps that turn a terminal's description into what the host may do with it.
 * ParseTermInfo is fed raw bytes, built by MakeEntry or read from an installed entry, and gives an
 * empty optional for input it rejects. DecideTerminalCaps takes the terminal name, the NO_COLOR
 * value and an optional entry, and its tests build that entry by hand, so they don't depend on the
 * parser. The tests share no state and can run in any order.
 */
#include "host/terminal/terminal_caps.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace kq {
namespace {

// A compiled terminfo entry with `names`, some booleans, and max_colors and
// cursor_address set or absent, in the legacy or the 32-bit number format.
std::vector<uint8_t> MakeEntry(const std::string& names, int colors, bool cup,
                               bool wide) {
  std::vector<uint8_t> b;
  // Numbers go low byte first, so 256 becomes 00 01; -1, which marks an absent value, becomes FF
  // FF.
  auto put16 = [&b](int v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  const int boolCount = 3, numCount = 15, strCount = 12;
  const std::string table = "\x1b[%i%p1%d;%p2%dH";
  // The six header words must keep this order. The name and string table sizes each count the
  // closing zero byte pushed after the text.
  put16(wide ? 01036 : 0432);
  put16(static_cast<int>(names.size() + 1));
  put16(boolCount);
  put16(numCount);
  put16(strCount);
  put16(static_cast<int>(table.size() + 1));
  b.insert(b.end(), names.begin(), names.end());
  b.push_back(0);
  for (int i = 0; i < boolCount; ++i) b.push_back(1);
  // Numbers must start at an even offset. With "x|y" the header, names and booleans take 12 + 4 +
  // 3 = 19 bytes, so one zero is added.
  if (b.size() % 2) b.push_back(0);
  for (int i = 0; i < numCount; ++i) {
    // A value's index is its meaning in terminfo: number 0 is the column count and 13 is
    // max_colors.
    const int v = i == 13 ? colors : (i == 0 ? 80 : -1);
    put16(v);
    // The upper half extends the sign, so an absent number stays -1 in 32 bits instead of turning
    // into 65535.
    if (wide) put16(v < 0 ? 0xFFFF : 0);
  }
  // Strings are stored as offsets into the table; cursor_address is index 10 and its text starts
  // at offset 0.
  for (int i = 0; i < strCount; ++i) put16(i == 10 && cup ? 0 : -1);
  b.insert(b.end(), table.begin(), table.end());
  b.push_back(0);
  return b;
}

TEST(TermInfo, ReadsColoursAndCursorAddressingInBothFormats) {
  for (bool wide : {false, true}) {
    // An odd name length makes the numbers start after a padding byte.
    for (const std::string names : {"ab|odd", "abc|even"}) {
      auto e = ParseTermInfo(MakeEntry(names, 256, true, wide));
      ASSERT_TRUE(e) << wide << names;
      EXPECT_EQ(e->colors, 256);
      EXPECT_TRUE(e->cursorAddress);
      e = ParseTermInfo(MakeEntry(names, -1, false, wide));
      ASSERT_TRUE(e);
      EXPECT_EQ(e->colors, -1);
      EXPECT_FALSE(e->cursorAddress);
    }
  }
}

TEST(TermInfo, RejectsWhatIsNotAnEntry) {
  std::vector<uint8_t> entry = MakeEntry("x|y", 8, true, false);
  // The header still announces 17 table bytes, but 12 remain.
  entry.resize(entry.size() - 5);  // string table cut short
  EXPECT_FALSE(ParseTermInfo(entry));
  // Twelve bytes are a full header's length, so size alone can't reject this; the first word reads
  // 0x2123, which is neither magic number.
  EXPECT_FALSE(ParseTermInfo({'#', '!', '/', 'b', 'i', 'n', 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(ParseTermInfo({}));
}

TEST(TermInfo, ReadsAnInstalledEntry) {
  std::ifstream f("/lib/terminfo/x/xterm-256color", std::ios::binary);
  if (!f) GTEST_SKIP() << "no xterm-256color entry installed";
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                             std::istreambuf_iterator<char>());
  const auto e = ParseTermInfo(bytes);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->colors, 256);
  EXPECT_TRUE(e->cursorAddress);
  EXPECT_TRUE(e->backColorErase);
  EXPECT_EQ(e->changeScrollRegion, "\x1b[%i%p1%d;%p2%dr");
  EXPECT_EQ(e->scrollForward, "\n");
  EXPECT_EQ(e->scrollReverse, "\x1bM");
  EXPECT_EQ(e->parmIndex, "\x1b[%p1%dS");
  EXPECT_EQ(e->parmRindex, "\x1b[%p1%dT");
}

TEST(TerminalCaps, ScrollsOnlyWithTheSequencesItKnows) {
  TermInfoEntry xterm{256,  true,    true,          "\x1b[%i%p1%d;%p2%dr",
                      "\n", "\x1bM", "\x1b[%p1%dS", "\x1b[%p1%dT"};
  ScrollCaps s = DecideTerminalCaps("xterm", nullptr, xterm).scroll;
  EXPECT_TRUE(s.CanScrollUp() && s.CanScrollDown());
  EXPECT_TRUE(s.upByCount && s.downByCount && s.blankInBackground);
  EXPECT_EQ(s.up, "\n");
  EXPECT_FALSE(s.redrawScrolledIn);
  EXPECT_TRUE(
      DecideTerminalCaps("linux", nullptr, xterm).scroll.redrawScrolledIn);

  TermInfoEntry padded = xterm;  // one row at a time, with padding: not used
  // The $<5> marks a terminfo delay. Both upward strings change while both downward ones stay, so
  // the checks below show that each direction is decided separately.
  padded.scrollForward = "\n$<5>";
  padded.parmIndex = "";
  EXPECT_FALSE(DecideTerminalCaps("x", nullptr, padded).scroll.CanScrollUp());
  EXPECT_TRUE(DecideTerminalCaps("x", nullptr, padded).scroll.CanScrollDown());

  TermInfoEntry otherRegion = xterm;  // not DECSTBM: no scrolling at all
  // Without %i the row numbers are not raised by one, so the top row would be sent as 0 instead of
  // 1.
  otherRegion.changeScrollRegion = "\x1b[%p1%d;%p2%dr";
  EXPECT_FALSE(DecideTerminalCaps("x", nullptr, otherRegion).scroll.region);
  // Without a terminfo entry nothing is assumed.
  EXPECT_FALSE(
      DecideTerminalCaps("xterm", nullptr, std::nullopt).scroll.region);
}

struct CapsCase {
  const char* term;
  const char* noColor;
  std::optional<TermInfoEntry> entry;
  DisplayKind display;
};

TEST(TerminalCaps, DisplayKindFromTermNoColorAndTerminfo) {
  // Fields left out keep their defaults. In noCup the 8 colours don't help: without cursor
  // addressing the display is Unsupported.
  const TermInfoEntry colour{256, true}, mono{-1, true}, noCup{8, false};
  const CapsCase cases[] = {
      {nullptr, nullptr, std::nullopt, DisplayKind::Unsupported},
      {"", nullptr, std::nullopt, DisplayKind::Unsupported},
      {"dumb", nullptr, TermInfoEntry{-1, false}, DisplayKind::Unsupported},
      {"xterm-256color", nullptr, colour, DisplayKind::Colour},
      {"xterm-256color", "1", colour, DisplayKind::Monochrome},
      {"xterm-256color", "", colour, DisplayKind::Colour},  // empty: ignored
      {"xterm-mono", nullptr, mono, DisplayKind::Monochrome},
      {"lpr", nullptr, noCup, DisplayKind::Unsupported},
      // No terminfo entry: guessed from the name.
      {"xterm-kitty", nullptr, std::nullopt, DisplayKind::Colour},
      {"tmux-256color", nullptr, std::nullopt, DisplayKind::Colour},
      {"vt220", nullptr, std::nullopt, DisplayKind::Monochrome},
      {"xterm-mono", nullptr, std::nullopt, DisplayKind::Monochrome},
      {"frobnitz", nullptr, std::nullopt, DisplayKind::Unsupported},
  };
  for (const CapsCase& c : cases) {
    // Null stands for an unset variable and is replaced in the message, because streaming a null
    // char pointer is undefined.
    EXPECT_EQ(DecideTerminalCaps(c.term, c.noColor, c.entry).display, c.display)
        << (c.term ? c.term : "(unset)")
        << " NO_COLOR=" << (c.noColor ? c.noColor : "(unset)");
  }
}

TEST(TerminalCaps, CursorStyleFollowsTheTerminalFamily) {
  // Both names get this same entry, so a difference in the results can come only from the name.
  const TermInfoEntry colour{8, true};
  EXPECT_EQ(DecideTerminalCaps("linux", nullptr, colour).cursorStyle,
            CursorStyleKind::LinuxConsole);
  EXPECT_TRUE(DecideTerminalCaps("linux", nullptr, colour).linuxConsole);
  EXPECT_EQ(DecideTerminalCaps("xterm", nullptr, colour).cursorStyle,
            CursorStyleKind::Decscusr);
  EXPECT_FALSE(DecideTerminalCaps("xterm", nullptr, colour).linuxConsole);
}

}  // namespace
}  // namespace kq
