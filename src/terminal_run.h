// One run of the program in the terminal it was started from.
#pragma once

#include "options/linux_options.h"

namespace kq {

constexpr int kNoCharsetExitCode = 1;
constexpr int kNotATerminalExitCode = 3;

// Takes the terminal, runs the program on it with the outputs the options
// and the student's screen reader ask for, and gives everything back;
// returns the exit code.
int RunTerminal(const LinuxOptions& choices);

}  // namespace kq
