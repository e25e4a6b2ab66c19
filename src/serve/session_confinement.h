// What a session's process gives up, so that a session gone wrong (its
// page hostile, the program led astray) reaches nothing beyond its own
// connection: not another session, not the server, not the terminal the
// server was started from. Every session runs as the same user, so the
// walls are the process's own.
#pragma once

namespace kq::serve {

// At the session's start: not dumpable (no process of the same user may
// trace it or read its memory), descriptors 0-2 on /dev/null, a session
// of its own (no controlling terminal, no signal from a terminal's keys),
// and no new privileges for anything it might start; and, where it may,
// first in line for the kernel's out-of-memory killer, before the server.
// False when one of the walls could not be raised: the session is then
// not served.
bool ConfineSession();

// Once the session's connection is open and the run about to start: a
// seccomp filter of the calls a running session makes, no more. Signals
// go only to the process itself; any other call fails with EPERM (no
// file opened, no socket made or connected, no program started). Loads
// what the run's clock needs first. On a machine whose calls it does not
// know, or a kernel without seccomp, there is no filter (the service's
// own still holds); false when the kernel refused it.
bool LockDownSession();

// Whether this build loads that filter: not under the sanitizers, nor on
// a machine whose calls it does not know.
bool SessionsFiltered();

}  // namespace kq::serve
