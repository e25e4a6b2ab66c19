#include "host/shared/cp437.h"

#include <gtest/gtest.h>

#include <set>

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
