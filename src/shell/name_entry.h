// The student's name, asked once before the menu.
#pragma once

#include <string>
#include <string_view>

#include "state/student.h"

namespace kq {

bool AskStudentName();
std::string NormaliseName(std::string_view text);

}  // namespace kq
