// What the server and a connection's process say to each other. The
// process finds its connection and a control socket to the server on two
// fixed descriptors. The server first sends the class key and a line end;
// the process asks for a session when the page opens one, and the server
// grants a place among the sessions or says they are full. The process
// closes the control socket when its session has ended: the place is free
// again at once, before the process has finished closing its connection.
#pragma once

namespace kq::serve {

inline constexpr int kConnectionFd = 3;
inline constexpr int kControlFd = 4;

inline constexpr char kAskSession = 'S';
inline constexpr char kSessionGranted = 'Y';
inline constexpr char kSessionsFull = 'N';

}  // namespace kq::serve
