// Code page 437, the character set of the PC's text screen, against
// Unicode: for drawing screen cells on a UTF-8 terminal and for turning
// typed UTF-8 characters back into the bytes the program works with.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kq {

// What a screen cell holding `byte` looks like. The control range shows its
// graphic symbols (0x01 is a smiling face, 0x7F a house); 0x00 shows as a
// blank, as it does in video memory.
char32_t Cp437ToUnicode(uint8_t byte);

// The same character as UTF-8 (every one of them lies below U+10000), from
// a table built once: the renderer writes one per changed cell.
const std::string& Cp437ToUtf8(uint8_t byte);

// That table, by byte: the one copy a terminal writing UTF-8 shows.
const std::array<std::string, 256>& Cp437Utf8Table();

// The code page 437 byte for `ch`, or -1 when the code page has none.
// U+0000..U+007F are themselves (a control character stays a control); the
// graphic symbols of the control range map to those bytes as well, and a
// few look-alikes (Greek small mu, beta, the ohm sign) to the letters the
// code page uses for them.
int UnicodeToCp437(char32_t ch);

}  // namespace kq
