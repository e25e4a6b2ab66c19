// One browser's connection in a process of its own, as the server starts
// it: the page's files, then, when the page opens its session, one run of
// the program with the web host over it.
#pragma once

#include "options/linux_options.h"

namespace kq::serve {

// What the server starts a connection's process with, before the options
// for its run; not an option of its own for anyone else.
inline constexpr std::string_view kSessionProcessWord = "--serve-connection";

// The connection and control socket are on their descriptors
// (session_control.h); returns the run's exit code.
int RunSessionProcess(const LinuxOptions& choices);

}  // namespace kq::serve
