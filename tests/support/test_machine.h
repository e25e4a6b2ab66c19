// Test support: a headless host attached to the virtual PC, and a runner for
// whole-program scenarios.
#pragma once

#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "kit/crt.h"
#include "shell/program.h"

namespace kq::test {

// Attaches a fresh headless host and puts the run-wide state of the kit
// back to power-on; subsystems' own state is reset by ResetRunState.
struct TestMachine {
  HeadlessHost host;
  TestMachine();
};

// Resets every subsystem's run-wide variables to their start-up values
// (what start-up does before the title screen).
void ResetRunState();

// Runs the whole program on the host's script. Returns the exit code, or
// -1 when the script ran out while the program was still running.
int RunScenario(Host& host, const std::vector<std::string>& params);

// Text of columns [col, col+len) of a row of a screen.
std::string TextAt(const VideoState& v, int col, int row, int len);

}  // namespace kq::test
