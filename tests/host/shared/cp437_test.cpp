#include "host/shared/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>

namespace kq {
namespace {

TEST(Cp437Test, KnownCharacters) {
  struct Case {
    uint8_t byte;
    char32_t ch;
  };
  const Case cases[] = {
      {0x01, U'\u263A'}, {0x0F, U'\u263C'}, {0x14, U'\u00B6'},
      {0x1F, U'\u25BC'}, {'A', U'A'},       {0x7F, U'\u2302'},
      {0x80, U'\u00C7'}, {0x82, U'\u00E9'}, {0x9E, U'\u20A7'},
      {0xA0, U'\u00E1'}, {0xB0, U'\u2591'}, {0xC9, U'\u2554'},
      {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'},
      {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'},
      {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.ch) << int(c.byte);
    EXPECT_EQ(UnicodeToCp437(c.ch), c.byte) << int(c.byte);
  }
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');  // a blank cell
}

// Every byte but 0 shows as its own character and reads back as itself.
TEST(Cp437Test, RoundTripsAndIsOneToOne) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    const char32_t ch = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(ch).second) << b;
    EXPECT_EQ(UnicodeToCp437(ch), b) << b;
  }
}

// One byte of code page 437 as glibc's converter gives it in UTF-8.
std::string IconvCp437ToUtf8(uint8_t byte) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "no CP437 converter";
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* inp = in;
  char* outp = out;
  size_t in_left = 1, out_left = sizeof out;
  const size_t done = iconv(cd, &inp, &in_left, &outp, &out_left);
  iconv_close(cd);
  EXPECT_NE(done, size_t(-1)) << int(byte);
  return std::string(out, outp);
}

// All 256 characters against glibc's table (byte 255 included: both show
// it as a no-break space). glibc maps the control range to the controls
// themselves, where a screen cell shows a glyph, so those bytes are the
// exceptions, written out here.
TEST(Cp437Test, MatchesGlibcOutsideTheControlGlyphs) {
  // Byte 0 is an empty video cell and shows as a blank; 1..31 are the PC's
  // graphic symbols (faces, card suits, arrows).
  const char* const kControlRange[32] = {
      " ",      "\u263A", "\u263B", "\u2665", "\u2666", "\u2663", "\u2660",
      "\u2022", "\u25D8", "\u25CB", "\u25D9", "\u2642", "\u2640", "\u266A",
      "\u266B", "\u263C", "\u25BA", "\u25C4", "\u2195", "\u203C", "\u00B6",
      "\u00A7", "\u25AC", "\u21A8", "\u2191", "\u2193", "\u2192", "\u2190",
      "\u221F", "\u2194", "\u25B2", "\u25BC"};
  // Byte 127 is the house symbol, not DEL.
  const char* const kHouse = "\u2302";
  for (int b = 0; b < 256; ++b) {
    const uint8_t byte = static_cast<uint8_t>(b);
    const std::string expected = b < 32      ? kControlRange[b]
                                 : b == 0x7F ? kHouse
                                             : IconvCp437ToUtf8(byte);
    EXPECT_EQ(Cp437ToUtf8(byte), expected) << "byte " << b;
  }
}

TEST(Cp437Test, ControlsLookAlikesAndMissing) {
  EXPECT_EQ(UnicodeToCp437(U'\x1b'), 0x1B);
  EXPECT_EQ(UnicodeToCp437(U'\u03BC'), 0xE6);  // Greek mu
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 0xE1);  // Greek beta
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);    // euro sign
  EXPECT_EQ(UnicodeToCp437(U'\u0081'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\U0001F600'), -1);
}

}  // namespace
}  // namespace kq
