// The transport under the web host: the server's connection to the page,
// or a test's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kq::web {

class MessageChannel {
 public:
  virtual ~MessageChannel() = default;
  // Sends one text message, waiting until it is written; false when the
  // page has gone.
  virtual bool Send(std::string_view message) = 0;
  // Waits until at least one message has come in (appended to `into`),
  // the channel has closed, or `deadlineMs` (on NowMs()'s clock, -1 for
  // ever) has passed.
  virtual void Receive(int64_t deadlineMs, std::vector<std::string>& into) = 0;
  virtual bool Closed() const = 0;
  // A steady clock in milliseconds.
  virtual int64_t NowMs() = 0;
};

}  // namespace kq::web
