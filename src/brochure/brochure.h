// The built-in brochure and the demonstration edition's fixed screens.
#pragma once

#include <array>
#include <string_view>

namespace kq {

extern const std::array<std::string_view, 168> BrochureText;

void ViewBrochure();
void ShowOrderingScreen();
void ShowMakeUpDrillNotice();

}  // namespace kq
