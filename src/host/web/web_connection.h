// One browser's connection, in a process of its own: the page's files over
// HTTP until the page opens its WebSocket at /session, then the messages of
// one run of the program. Boost.Beast does the HTTP and the WebSocket
// protocol; everything runs on this thread, in the waits.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace kq::web {

class WebConnection {
 public:
  // The longest message the page may send; a longer one closes the
  // session in an orderly close with the WebSocket "message too big" code.
  static constexpr size_t kMaxIncomingBytes = 4096;
  // An HTTP connection that asks for nothing for this long is closed.
  static constexpr int kIdleSeconds = 60;

  // Takes over `socketFd`, a connected TCP socket.
  explicit WebConnection(int socketFd);
  ~WebConnection();
  WebConnection(const WebConnection&) = delete;
  WebConnection& operator=(const WebConnection&) = delete;

  // Answers HTTP requests until one opens the session's WebSocket (true)
  // or the connection ends or idles (false).
  bool ServeUntilSession();

  // Sends one text message, waiting until it is written; false when the
  // connection is gone.
  bool Send(std::string_view message);

  // Waits until at least one message has come in (they are then in
  // Incoming()), the connection has closed, or `deadlineMs` (on the
  // steady clock in milliseconds, -1 for ever) has passed.
  void Receive(int64_t deadlineMs);
  std::deque<std::string>& Incoming();
  bool Closed() const;

  // Closes the session orderly (the page is told the run ended), then
  // reads what the page still sends until it closes too (2 s at most).
  void Close();

  // The steady clock in milliseconds.
  static int64_t NowMs();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kq::web
