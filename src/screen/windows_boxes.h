// Stacked windows, message boxes, banners and boxes drawn straight onto the
// screen. Decoration goes into video memory; text meant to be read goes
// through ordinary output at the cursor.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/char_set.h"

namespace kq {

// Eight frame characters: top-left, bottom-left, top-right, bottom-right,
// top edge, left edge, bottom edge, right edge (code page 437).
using FrameChars = std::array<uint8_t, 8>;
constexpr FrameChars DoubleBoxFrame = {0xC9, 0xC8, 0xBB, 0xBC,
                                       0xCD, 0xBA, 0xCD, 0xBA};
constexpr FrameChars JoinedBoxFrame = {0xC7, 0xC8, 0xB6, 0xBC,
                                       0xC4, 0xBA, 0xCD, 0xBA};
// Six characters in the menu kit's order: top-left, bottom-left, top-right,
// bottom-right, horizontal, vertical.
using MenuFrameChars = std::array<uint8_t, 6>;
constexpr MenuFrameChars MenuFrame = {0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xB3};

// The key set that only holds code 0: show the box and return at once.
inline const CharSet KeepOpen = Chars({0});

// The program's title, " Keyquill Demo ".
constexpr std::string_view kDefaultProductTitle = " Keyquill Demo ";
extern std::string ProductTitle;

void OpenPlainWindow(int x1, int y1, int x2, int y2, uint8_t attr);
void OpenFramedWindow(int x1, int y1, int x2, int y2, std::string_view header);
void MessageBox(std::string_view line1, std::string_view line2,
                const CharSet& keys);
void CloseTopWindow();
void CloseAllWindows();
void DrawBoxFrame(int x1, int y1, int x2, int y2, const FrameChars& frame);
void ColorBox(int x1, int y1, int x2, int y2, uint8_t attr);
void ShowBanner(std::string_view line1, std::string_view line2);
// Row and Col relative to the current text area.
void WriteWithCursor(std::string_view text, int row, int col, uint8_t attr);
// Row and Col as absolute screen cells.
void WriteWithCursorAbs(std::string_view text, int row, int col, uint8_t attr);
[[noreturn]] void FatalWindowError();

// A text centred in a field: (field - length) div 2 blanks before it, the
// rest after it; a text as long as the field or longer is returned as is.
std::string CenterInField(std::string_view text, int field);

}  // namespace kq
