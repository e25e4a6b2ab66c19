/*
 * Builds the texts of --help and --version as strings, leaving the printing to the caller; the
 * option lines follow the table's order.
 */
#include <algorithm>
#include <string>

#include "options/linux_options.h"
#include "options/option_table.h"

namespace kq {

std::string HelpText(const OptionsContext& context) {
  std::string text;
  for (const std::string& line : context.tutorUsage) text += line + "\n";
  text += "Linux options (a value follows '=' or comes as the next word):\n";
  for (const OptionSpec& spec : LinuxOptionTable()) {
    // Both prefixes are eight characters wide, so the names line up.
    std::string left = spec.id == kHelpOption ? "  -h, --" : "      --";
    left += spec.name;
    if (!spec.valueName.empty())
      left += spec.optionalValue ? "[=" + std::string(spec.valueName) + "]"
                                 : "=" + std::string(spec.valueName);
    // Descriptions start after 24 characters, or one space past a longer left part:
    // "--serve[=ADDR:PORT]" reaches 25 with its indent and is padded to 26.
    left.resize(std::max<size_t>(left.size() + 1, 24), ' ');
    std::string line = left + std::string(spec.description);
    // These two defaults come from the caller, so the table cannot state them.
    if (spec.id == kSpeechPauseOption)
      line += ", default " + std::to_string(context.speechPauseMs);
    if (spec.id == kEscapeDelayOption)
      line += ", default " + std::to_string(context.escapeDelayMs);
    text += line + "\n";
  }
  return text;
}

std::string VersionText() {
  return "Keyquill, Student Program\nDemo Version " KEYQUILL_VERSION "\n";
}

}  // namespace kq
