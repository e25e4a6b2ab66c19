// The terminal's text in the locale's character set: the glyph tables iconv
// gives, the stand-ins where a set lacks a character, and the locale read
// from the environment.
#include "host/terminal/output_charset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/shared/cp437.h"

namespace kq {
namespace {

constexpr const char* kAscii = "ANSI_X3.4-1968";  // what the C locale names

// Sets the locale variables for one test and puts them back after it.
class LocaleEnvironment {
 public:
  explicit LocaleEnvironment(const char* lcAll) {
    for (const char* var : kVars) {
      const char* value = std::getenv(var);
      saved_.push_back(value ? std::optional<std::string>(value)
                             : std::nullopt);
      unsetenv(var);
    }
    setenv("LC_ALL", lcAll, 1);
  }
  ~LocaleEnvironment() {
    for (size_t i = 0; i < std::size(kVars); ++i) {
      if (saved_[i])
        setenv(kVars[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kVars[i]);
    }
  }

 private:
  static constexpr const char* kVars[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

TEST(OutputCharset, Utf8IsTheCodePageTable) {
  for (const char* name : {"UTF-8", "utf8"}) {
    const std::optional<GlyphTable> t = GlyphsForCharset(name);
    ASSERT_TRUE(t) << name;
    for (int b = 0; b < 256; ++b)
      EXPECT_EQ((*t)[b], Cp437ToUtf8(static_cast<uint8_t>(b))) << b;
  }
}

// Whatever the set, every character takes one byte here (one cell), ASCII
// is itself, and what the set lacks is a look-alike or '?'.
TEST(OutputCharset, SingleByteSetsKeepOneCharacterPerCell) {
  struct Case {
    const char* codeset;
    uint8_t cp437;
    const char* glyph;
  };
  const Case cases[] = {
      {kAscii, 'A', "A"},
      {kAscii, '?', "?"},
      {kAscii, 0xC9, "+"},           // double corner
      {kAscii, 0xCD, "="},           // double horizontal
      {kAscii, 0xBA, "|"},           // double vertical
      {kAscii, 0xC4, "-"},           // single horizontal
      {kAscii, 0xB3, "|"},           // single vertical
      {kAscii, 0xC5, "+"},           // cross
      {kAscii, 0xB1, "#"},           // shade
      {kAscii, 0xDC, "#"},           // lower half block
      {kAscii, 0x10, ">"},           // pointer
      {kAscii, 0x1E, "^"},           // triangle up
      {kAscii, 0xAB, "?"},           // one half: "1/2" would not fit its cell
      {kAscii, 0x01, "?"},           // smiling face
      {"ISO-8859-1", 0x82, "\xE9"},  // e acute
      {"ISO-8859-1", 0xAB, "\xBD"},  // one half
      {"ISO-8859-1", 0xE1, "\xDF"},  // sharp s
      {"ISO-8859-1", 0xC9, "+"},
      {"ISO-8859-1", 0xB0, "#"},
      {"ISO-8859-15", 0x9C, "\xA3"},  // pound
  };
  for (const Case& c : cases) {
    const std::optional<GlyphTable> t = GlyphsForCharset(c.codeset);
    ASSERT_TRUE(t) << c.codeset;
    EXPECT_EQ((*t)[c.cp437], c.glyph) << c.codeset << " " << int{c.cp437};
  }
  for (const char* codeset : {kAscii, "ISO-8859-1"}) {
    const GlyphTable t = *GlyphsForCharset(codeset);
    for (int b = 0; b < 256; ++b) {
      EXPECT_EQ(t[b].size(), 1u) << codeset << " " << b;
      if (b >= 0x20 && b < 0x7F) {
        EXPECT_EQ(t[b], std::string(1, static_cast<char>(b)));
      }
    }
  }
}

TEST(OutputCharset, SetsThatCannotCarryTheScreenAreRefused) {
  EXPECT_FALSE(GlyphsForCharset("NO-SUCH-CHARSET"));
  // iconv writes it, but ASCII does not stay ASCII (the escape sequences).
  EXPECT_FALSE(GlyphsForCharset("UTF-16"));
}

TEST(OutputCharset, CodesetOfLocaleName) {
  const std::pair<const char*, const char*> cases[] = {
      {"en_US.UTF-8", "UTF-8"},
      {"de_DE.utf8@euro", "UTF-8"},
      {"fr_FR.ISO-8859-15@euro", "ISO-8859-15"},
      {"en_US", ""},
      {"C", ""},
      {"", ""},
  };
  for (const auto& [name, codeset] : cases)
    EXPECT_EQ(CodesetOfLocaleName(name), codeset) << name;
}

TEST(OutputCharset, TheLocaleChoosesAndIsPutBack) {
  struct Case {
    const char* lcAll;
    const char* codeset;
    bool found;
    const char* doubleCorner;  // what 0xC9 becomes
  };
  const Case cases[] = {
      {"C.UTF-8", "UTF-8", true, "\u2554"},
      {"C", kAscii, true, "+"},
      {"POSIX", kAscii, true, "+"},
      // Named but not installed: the name's character set.
      {"xx_YY.UTF-8", "UTF-8", true, "\u2554"},
      {"xx_YY.NO-SUCH-CHARSET", "NO-SUCH-CHARSET", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lcAll);
    LocaleEnvironment env(c.lcAll);
    std::string codeset;
    const GlyphTable* t = GlyphsForLocale(codeset);
    EXPECT_EQ(codeset, c.codeset);
    ASSERT_EQ(t != nullptr, c.found);
    if (t) {
      EXPECT_EQ((*t)[0xC9], c.doubleCorner);
    }
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
  }
}

// Where a Latin-1 locale is installed, its own transliteration is used.
TEST(OutputCharset, InstalledLatin1Locale) {
  const char* latin1 = nullptr;
  for (const char* name : {"en_US.ISO-8859-1", "en_US", "de_DE.ISO-8859-1"}) {
    if (std::setlocale(LC_CTYPE, name)) {
      latin1 = name;
      break;
    }
  }
  std::setlocale(LC_CTYPE, "C");
  if (!latin1) GTEST_SKIP() << "no ISO-8859-1 locale installed";
  LocaleEnvironment env(latin1);
  std::string codeset;
  const GlyphTable* t = GlyphsForLocale(codeset);
  EXPECT_EQ(codeset, "ISO-8859-1");
  ASSERT_TRUE(t);
  EXPECT_EQ((*t)[0x82], "\xE9");
  EXPECT_EQ((*t)[0xCD], "=");
}

}  // namespace
}  // namespace kq
