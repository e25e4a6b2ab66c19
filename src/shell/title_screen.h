// The rising title screen and the demonstration notice.
#pragma once

#include <string_view>

namespace kq {

void ShowTitleScreen(std::string_view title, std::string_view version);
void ShowDemoNotice();

}  // namespace kq
