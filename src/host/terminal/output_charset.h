// What the terminal is sent for each code page 437 character: UTF-8 where
// the locale says so, otherwise the locale's own character set through
// iconv, one character per screen cell.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kq {

// The bytes that show each code page 437 character, by byte.
using GlyphTable = std::array<std::string, 256>;

// Every character as UTF-8.
const GlyphTable& Utf8Glyphs();

// Every character in the character set named `codeset` (an iconv name:
// "ISO-8859-1", "ANSI_X3.4-1968"), transliterated by the rules of the
// current LC_CTYPE locale where the set lacks it. A character that does not
// come out as exactly one character (½ as "1/2") would push the rest of its
// row along: box drawing, shades and arrows are drawn with the ASCII
// look-alikes + - = | # > < ^ v then, anything else as '?'. Empty when iconv
// cannot convert to the set or the set does not keep ASCII as it is (the
// escape sequences around the text are ASCII).
std::optional<GlyphTable> GlyphsForCharset(const std::string& codeset);

// The character set named in a locale name ("de_DE.ISO-8859-15@euro" gives
// "ISO-8859-15"; "en_US.utf8" gives "UTF-8"), empty when it names none.
std::string CodesetOfLocaleName(std::string_view name);

// The table for the user's locale (LC_ALL, LC_CTYPE, LANG), with the name
// of its character set in `codeset`. A locale that is named but not
// installed counts by the character set in its name, since the terminal
// follows the name and not the installed locales; a locale named as UTF-8
// is taken at its name without loading it. Otherwise LC_CTYPE is set for
// the conversion and put back after. Null where GlyphsForCharset is empty;
// a table that is not the UTF-8 one lasts until the next call.
const GlyphTable* GlyphsForLocale(std::string& codeset);

}  // namespace kq
