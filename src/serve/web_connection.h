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

namespace kq::serve {

class WebConnection {
 public:
  // The longest message the page may send; a longer one closes the
  // session in an orderly close with the WebSocket "message too big" code.
  static constexpr size_t kMaxIncomingBytes = 4096;
  // A request must have come whole this long after the connection opened
  // or the last answer went: an idle or trickling client is closed.
  static constexpr int kRequestSeconds = 10;
  // The longest request header taken; a longer one closes the connection.
  static constexpr size_t kMaxHeaderBytes = 8192;
  // A message the page cannot take for this long (its socket's buffers
  // full: a client that never reads) closes the session.
  static constexpr int64_t kSendTimeoutMs = 10000;
  // The close codes that tell the page why its session ended.
  static constexpr uint16_t kServerFullCode = 1013;     // try again later
  static constexpr uint16_t kServerStoppedCode = 1001;  // going away
  static constexpr uint16_t kIdleCode = 4000;

  // Takes over `socketFd`, a connected TCP socket. With `controlFd` (the
  // server's control socket, -1 for none) the class key is read from it
  // and a session is opened only when the server grants a place.
  explicit WebConnection(int socketFd, int controlFd = -1);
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
  // Also when SIGTERM or SIGINT has asked this process to end; Close()
  // then tells the page the server stopped.
  bool Closed() const;

  // Closes the session orderly with `code` (the page is told the run
  // ended, and why) and gives its place back to the server, then reads
  // what the page still sends until it closes too (2 s at most).
  void Close(uint16_t code = 1000);

  // The steady clock in milliseconds.
  static int64_t NowMs();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kq::serve
