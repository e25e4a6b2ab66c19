// Both programs read their command line the same way: keyquill's options,
// with the tutor's own usage and the terminal's defaults in --help.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "options/linux_options.h"

namespace kq {

// The choices of `args` (the command line after the program's name). When
// it asks for no run (--help, --version, an option that is wrong), what it
// says is printed (an error on standard error, the rest on standard
// output), the exit code is left in `exitCode` and nothing is returned.
std::optional<LinuxOptions> ReadCommandLine(
    const std::vector<std::string>& args, int& exitCode);

}  // namespace kq
