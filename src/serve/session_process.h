// One session in a process of its own, as the server starts it for a
// WebSocket upgrade it has judged sound: the handshake, then one run of
// the program with the web host over the connection.
#pragma once

#include "options/linux_options.h"

namespace kq::serve {

// What the server starts a session's process with, before the options
// for its run; not an option of its own for anyone else.
inline constexpr std::string_view kSessionProcessWord = "--serve-connection";

// The connection and control socket are on their descriptors
// (session_control.h); returns the run's exit code.
int RunSessionProcess(const LinuxOptions& choices);

}  // namespace kq::serve
