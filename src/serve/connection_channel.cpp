/*
 * Runs the connection's own Receive, then moves its queued messages, front first, onto the end of
 * `into`.
 */
#include "serve/connection_channel.h"

namespace kq::serve {

void ConnectionChannel::Receive(int64_t deadlineMs,
                                std::vector<std::string>& into) {
  connection_.Receive(deadlineMs);
  auto& in = connection_.Incoming();
  while (!in.empty()) {
    into.push_back(std::move(in.front()));
    in.pop_front();
  }
}

}  // namespace kq::serve
