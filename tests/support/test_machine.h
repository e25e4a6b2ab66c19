// Test support: a headless host attached to the virtual PC, and a runner for
// whole-program scenarios.
#pragma once

#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "kit/crt.h"
#include "shell/program.h"
#include "state/presentation.h"

namespace kq::test {

// Attaches a fresh headless host (as its own observer of what is heard),
// puts the virtual PC back to power-on and every subsystem's run-wide state
// back to its start-up values (ResetRunState), with the default presentation
// (the default speech-word pause, words one at a time, animations on).
struct TestMachine {
  HeadlessHost host;
  TestMachine();
};

// Runs the whole program on the host's script. Returns the exit code, or
// -1 when the script ran out while the program was still running.
int RunScenario(Host& host, HeardObserver& observer,
                const std::vector<std::string>& params,
                const Presentation& presentation = {});
inline int RunScenario(HeadlessHost& host,
                       const std::vector<std::string>& params,
                       const Presentation& presentation = {}) {
  return RunScenario(host, host, params, presentation);
}

// Text of columns [col, col+len) of a row of a screen.
std::string TextAt(const VideoState& v, int col, int row, int len);

}  // namespace kq::test
