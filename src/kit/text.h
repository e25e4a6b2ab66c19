// String helpers: trimming, padding, code page 437 upper case, numbers.
// Centring a text in a field is CenterInField (screen/windows_boxes.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kq::kit {

// Without the leading and/or trailing characters of code 32 or less.
std::string Trim(std::string_view s);
std::string TrimLead(std::string_view s);
std::string TrimTrail(std::string_view s);

// `s` filled with `fill` up to `width` characters, on the right (PadRight)
// or on the left (PadLeft); a longer text is returned unchanged.
std::string PadRight(std::string_view s, int width, char fill = ' ');
std::string PadLeft(std::string_view s, int width, char fill = ' ');

// Code page 437 upper case: a-z become A-Z; an accented small letter becomes
// its accented capital where the code page has one (é -> É, ñ -> Ñ) and the
// plain capital otherwise (è -> E, á -> A). Everything else is unchanged.
uint8_t UpcaseCp437(uint8_t ch);
std::string UpcaseCp437(std::string_view s);

// Decimal text of `n`, right-aligned in `width` characters when it is
// shorter (like a Pascal Str(n:width)).
std::string NumberToText(long long n, int width = 0);

}  // namespace kq::kit
