// One reset of the whole program's run-wide state, used by start-up and by
// the tests alike.
#pragma once

namespace kq {

// Every subsystem's run-wide variables back to their start-up values, so a
// run never sees what an earlier run in the same process left behind. The
// speech-word pause is the host's setting, chosen before the run, and is
// left as it is.
void ResetRunState();

}  // namespace kq
