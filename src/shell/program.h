// Program entry, command line and the orderly end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host_interface/heard_observer.h"
#include "host_interface/host.h"
#include "state/presentation.h"
#include "state/student.h"

namespace kq {

extern bool BreakStateAtStart;

// Runs the whole program on `host`, telling `observer` what the student
// should hear, in `presentation` (which must outlive the run), with the
// command-line parameters (not the program name), and returns its exit
// code. Every run starts from the built-in defaults.
int RunKeyquill(Host& host, HeardObserver& observer,
                const Presentation& presentation,
                const std::vector<std::string>& params);

// The command-line parameters FindParameter searches; RunKeyquill sets them.
void SetCommandLine(std::vector<std::string> params);

// 1-based position of the first parameter equal to `option` (compared in
// upper case, whole parameter), or 0.
uint8_t FindParameter(std::string_view option);

// The usage text of "/?", one line per entry.
const std::vector<std::string>& UsageLines();

[[noreturn]] void ShutdownProgram(bool clearScreen);

}  // namespace kq
