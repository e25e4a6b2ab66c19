// What the server and a session's process say to each other. The process
// finds its connection and a control socket to the server on two fixed
// descriptors. The server has written the upgrade request the process is
// to accept (see JudgeRequest) on the control socket before the process
// starts, and holds a place among the sessions for it from then on. The
// process closes the control socket when its session has ended: the place
// is free again at once, before the process has finished closing its
// connection.
#pragma once

namespace kq::serve {

inline constexpr int kConnectionFd = 3;
inline constexpr int kControlFd = 4;

}  // namespace kq::serve
