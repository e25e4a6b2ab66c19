#include "kit/text.h"

#include <array>

namespace kq::kit {
namespace {

bool IsBlank(char c) { return static_cast<uint8_t>(c) <= 32; }

// Capitals of the code page 437 small letters from 80h to A5h; 0 where
// the byte is no small letter.
constexpr std::array<uint8_t, 0x26> kAccentedCapitals = [] {
  std::array<uint8_t, 0x26> t{};
  auto set = [&t](uint8_t small, uint8_t capital) {
    t[small - 0x80] = capital;
  };
  set(0x81, 0x9A);  // ü Ü
  set(0x82, 0x90);  // é É
  set(0x83, 'A');   // â
  set(0x84, 0x8E);  // ä Ä
  set(0x85, 'A');   // à
  set(0x86, 0x8F);  // å Å
  set(0x87, 0x80);  // ç Ç
  set(0x88, 'E');   // ê
  set(0x89, 'E');   // ë
  set(0x8A, 'E');   // è
  set(0x8B, 'I');   // ï
  set(0x8C, 'I');   // î
  set(0x8D, 'I');   // ì
  set(0x91, 0x92);  // æ Æ
  set(0x93, 'O');   // ô
  set(0x94, 0x99);  // ö Ö
  set(0x95, 'O');   // ò
  set(0x96, 'U');   // û
  set(0x97, 'U');   // ù
  set(0x98, 'Y');   // ÿ
  set(0xA0, 'A');   // á
  set(0xA1, 'I');   // í
  set(0xA2, 'O');   // ó
  set(0xA3, 'U');   // ú
  set(0xA4, 0xA5);  // ñ Ñ
  return t;
}();

}  // namespace

std::string TrimLead(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimTrail(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return TrimLead(TrimTrail(s)); }

std::string PadRight(std::string_view s, int width, char fill) {
  std::string out(s);
  if (static_cast<int>(out.size()) < width)
    out.append(width - out.size(), fill);
  return out;
}

std::string PadLeft(std::string_view s, int width, char fill) {
  const int length = static_cast<int>(s.size());
  if (length >= width) return std::string(s);
  std::string out(width - length, fill);
  out += s;
  return out;
}

uint8_t UpcaseCp437(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<uint8_t>(ch - 'a' + 'A');
  if (ch >= 0x80 && ch < 0x80 + kAccentedCapitals.size()) {
    uint8_t capital = kAccentedCapitals[ch - 0x80];
    if (capital) return capital;
  }
  return ch;
}

std::string UpcaseCp437(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(UpcaseCp437(static_cast<uint8_t>(c)));
  return out;
}

std::string NumberToText(long long n, int width) {
  return PadLeft(std::to_string(n), width);
}

}  // namespace kq::kit
