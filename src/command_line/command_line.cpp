/*
 * Hands the arguments to the options parser along with this program's usage text and timing
 * defaults, then turns the parser's either-or result into an optional.
 */
#include "command_line/command_line.h"

#include <cstdio>
#include <variant>

#include "host/terminal/input_decoder.h"
#include "shell/program.h"
#include "state/presentation.h"

namespace kq {

std::optional<LinuxOptions> ReadCommandLine(
    const std::vector<std::string>& args, int& exitCode) {
  OptionsContext context;
  context.tutorUsage = UsageLines();
  context.speechPauseMs = kDefaultSpeechWordPauseMs;
  context.escapeDelayMs = InputDecoder::kEscapeTimeoutMs;
  std::variant<LinuxOptions, OptionsExit> parsed =
      ParseLinuxOptions(args, context);
  // Only this branch writes exitCode; when options are returned, the caller's value stays
  // untouched.
  if (const auto* exit = std::get_if<OptionsExit>(&parsed)) {
    std::fputs(exit->text.c_str(), exit->code == 0 ? stdout : stderr);
    exitCode = exit->code;
    return std::nullopt;
  }
  return std::get<LinuxOptions>(std::move(parsed));
}

}  // namespace kq
