// One session's connection, in a process of its own: the WebSocket the
// server handed on with its upgrade request (the server has read and
// judged it), then the messages of one run of the program. Boost.Beast
// does the WebSocket protocol; everything runs on this thread, in the
// waits.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kq::serve {

class WebConnection {
 public:
  // The longest message the page may send; a longer one closes the
  // session in an orderly close with the WebSocket "message too big" code.
  static constexpr size_t kMaxIncomingBytes = 4096;
  // What may come over the connection for one message, its frames'
  // headers and any control frames between them counted: a client that
  // sends frame after frame (empty ones too) without ending a message is
  // closed as "message too big" once it has sent this much.
  static constexpr size_t kMaxMessageWireBytes = 64 * 1024;
  // A close the page does not answer in this long ends the connection.
  static constexpr int64_t kCloseWaitMs = 1000;
  // What came in and is not yet taken (Incoming()) is held up to this
  // many bytes; the rest waits in the socket, unread, until the program
  // takes what is held. A client sending faster than its run takes keys
  // fills its own buffers, never this process's memory.
  static constexpr size_t kMaxHeldIncomingBytes = 64 * 1024;
  // A page sends a few keys between two looks of the program; a client
  // that had that much waiting, and more behind it, this many times in a
  // row is flooding the session, which is closed with kFloodCode.
  static constexpr int kMaxFullHolds = 16;
  // A message the page cannot take for this long (its socket's buffers
  // full: a client that never reads) closes the session.
  static constexpr int64_t kSendTimeoutMs = 10000;
  // The close codes that tell the page why its session ended.
  static constexpr uint16_t kServerFullCode = 1013;     // try again later
  static constexpr uint16_t kServerStoppedCode = 1001;  // going away
  static constexpr uint16_t kIdleCode = 4000;
  static constexpr uint16_t kFloodCode = 1008;  // policy violation

  // Takes over `socketFd`, a connected TCP socket whose client sent
  // `upgrade` (as the server passes it on), and `controlFd` (the server's
  // control socket, -1 for none), closed when the session ends.
  WebConnection(int socketFd, std::string upgrade, int controlFd = -1);
  ~WebConnection();
  WebConnection(const WebConnection&) = delete;
  WebConnection& operator=(const WebConnection&) = delete;

  // The upgrade the server handed on, from the control socket: nullopt
  // when none came whole in time.
  static std::optional<std::string> ReadUpgrade(int controlFd);

  // Answers the upgrade: true once the session's WebSocket is open.
  bool Accept();

  // Sends one text message, waiting until it is written; false when the
  // connection is gone.
  bool Send(std::string_view message);

  // Waits until at least one message has come in (they are then in
  // Incoming()), the connection has closed, or `deadlineMs` (on the
  // steady clock in milliseconds, -1 for ever) has passed.
  void Receive(int64_t deadlineMs);
  std::deque<std::string>& Incoming();
  // Also when SIGTERM or SIGINT has asked this process to end, or the
  // client floods the session; Close() then tells the page the server
  // stopped, or closes with kFloodCode.
  bool Closed() const;

  // Closes the session orderly with `code` (the page is told the run
  // ended, and why) and gives its place back to the server, then reads
  // what the page still sends until it closes too (a second at most).
  void Close(uint16_t code = 1000);

  // The steady clock in milliseconds.
  static int64_t NowMs();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kq::serve
