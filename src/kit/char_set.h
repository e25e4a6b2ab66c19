// A set of the 256 character codes, as key sets and character classes use.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace kq {

using CharSet = std::bitset<256>;

inline CharSet Chars(std::initializer_list<uint8_t> codes) {
  CharSet s;
  for (uint8_t c : codes) s.set(c);
  return s;
}

inline CharSet Chars(std::string_view text) {
  CharSet s;
  for (char c : text) s.set(static_cast<uint8_t>(c));
  return s;
}

inline bool Contains(const CharSet& s, uint8_t ch) { return s.test(ch); }

}  // namespace kq
