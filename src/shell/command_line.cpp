/*
 * Keeps the command-line parameters for the whole program and looks options up in them, ignoring
 * case; it also holds the help text. SetCommandLine must run first, as until then the list is
 * empty and every lookup gives 0.
 */
#include <cctype>

#include "shell/program.h"

namespace kq {
namespace {

std::vector<std::string>& Params() {
  static std::vector<std::string> params;
  return params;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // toupper is undefined for most negative values, which a plain char may hold.
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (std::toupper(x) != std::toupper(y)) return false;
  }
  return true;
}

}  // namespace

void SetCommandLine(std::vector<std::string> params) {
  Params() = std::move(params);
}

// Gives the 1-based position of the first match: "/lcd" after one other parameter gives 2.
uint8_t FindParameter(std::string_view option) {
  const std::vector<std::string>& params = Params();
  // The position is a byte, like the old parameter count; later ones are
  // out of its reach.
  for (size_t i = 0; i < params.size() && i < 255; ++i)
    if (EqualIgnoringCase(params[i], option))
      return static_cast<uint8_t>(i + 1);
  return 0;
}

const std::vector<std::string>& UsageLines() {
  static const std::vector<std::string> lines = {
      "",
      "",
      "",
      "KEYQUILL [options]",
      "",
      "/NT              run KEYQUILL without title screen.",
      "/COLOR or /CO80  use colors for color monitor.",
      "/MONO or /BW80   use colors for monochrome monitor.",
      "/LCD or /LAPTOP  use color for LCD monitor.",
      "/?               this help screen.",
      "",
  };
  return lines;
}

}  // namespace kq
