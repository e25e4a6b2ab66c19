// The server's open files against its limit (ulimit -n, LimitNOFILE=):
// what it holds whatever the load, one for each session's control socket,
// one for each connection still in the page's stage. The limit is raised
// as far as allowed at start, and a --max-sessions it cannot hold is
// refused then, rather than clients being closed unanswered at the limit.
#pragma once

#include <optional>
#include <string>

namespace kq::serve {

// The server's own, besides what it was started with: the event loop's
// epoll, wake-up and timer descriptors, the signals' pipe, the listening
// socket.
inline constexpr int kServerOwnFiles = 6;
// What starting one session holds for a moment: the pair of its control
// socket and the copies placed for the new process.
inline constexpr int kStartingFiles = 4;
// Page loads need a few connections at once, whatever the sessions.
inline constexpr int kFewestWaitingConnections = 16;

struct DescriptorBudget {
  int limit = 0;          // files the server may have open
  int inherited = 0;      // open at start
  int waitingConnections = 0;  // as many as fit, up to the wanted number
};

// Raises the soft limit to the hard one and counts what is open.
DescriptorBudget TakeDescriptorBudget(int wantedWaitingConnections,
                                      int maxSessions);

// The refusal to print when `maxSessions` sessions, with room for page
// loads, do not fit in the budget; nothing when they do.
std::optional<std::string> SessionsRefusal(const DescriptorBudget& budget,
                                           int maxSessions);

}  // namespace kq::serve
