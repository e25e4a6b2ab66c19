// A session's connection against a client written by hand over loopback:
// what the page may send in one message, and in the frames of one. What
// each side sends waits in the kernel's buffers until the other reads it,
// so one thread does both where that is enough.
#include "serve/web_connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kq::serve {
namespace {

// A connected loopback pair: the client's end and the server's.
struct TcpPair {
  TcpPair() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address),
                    &length) != 0) {
      close(listener);
      return;
    }
    client = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(client, reinterpret_cast<sockaddr*>(&address), length) == 0)
      server = accept(listener, nullptr, nullptr);
    close(listener);
  }
  ~TcpPair() {
    if (client >= 0) close(client);
  }
  int client = -1;
  int server = -1;  // taken over by the WebConnection
};

void SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, 0);
    ASSERT_GT(n, 0);
    sent += static_cast<size_t>(n);
  }
}

// A client's frame: masked, as every frame from a browser is; `fin` ends
// its message.
std::string Frame(uint8_t opcode, const std::string& payload, bool fin = true) {
  std::string frame(1, static_cast<char>((fin ? 0x80 : 0) | opcode));
  const size_t size = payload.size();
  if (size < 126) {
    frame += static_cast<char>(0x80 | size);
  } else {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(size >> 8);
    frame += static_cast<char>(size & 0xff);
  }
  const char mask[4] = {0x12, 0x34, 0x56, 0x78};
  frame.append(mask, 4);
  for (size_t i = 0; i < size; ++i) frame += payload[i] ^ mask[i % 4];
  return frame;
}

// What the server sent until it stopped sending for a moment.
std::string Received(int fd) {
  std::string bytes;
  char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 500) > 0) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

constexpr char kUpgrade[] =
    "GET /session HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
    "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
    "Sec-WebSocket-Version: 13\r\n\r\n";

TEST(WebConnectionTest, AMessageOf4096BytesIsTakenAndOneOf4097ClosesWith1009) {
  TcpPair pair;
  ASSERT_GE(pair.server, 0);
  const std::string longest(WebConnection::kMaxIncomingBytes, 'k');
  ASSERT_EQ(longest.size(), 4096u);
  WebConnection connection(pair.server, kUpgrade);
  ASSERT_TRUE(connection.Accept());
  const std::string handshake = Received(pair.client);
  EXPECT_TRUE(handshake.starts_with("HTTP/1.1 101")) << handshake;
  EXPECT_TRUE(handshake.ends_with("\r\n\r\n")) << handshake;
  SendAll(pair.client, Frame(0x1, longest));
  connection.Receive(WebConnection::NowMs() + 5000);
  ASSERT_EQ(connection.Incoming().size(), 1u);
  EXPECT_EQ(connection.Incoming().front(), longest);
  connection.Incoming().clear();
  EXPECT_FALSE(connection.Closed());

  SendAll(pair.client, Frame(0x1, longest + "k"));
  // The client's answer to the close it is about to get, and its end of
  // the connection, which the server waits for.
  SendAll(pair.client, Frame(0x8, std::string("\x03\xe8", 2)));
  shutdown(pair.client, SHUT_WR);
  const int64_t deadline = WebConnection::NowMs() + 5000;
  while (!connection.Closed() && WebConnection::NowMs() < deadline)
    connection.Receive(deadline);
  EXPECT_TRUE(connection.Incoming().empty());
  EXPECT_TRUE(connection.Closed());
  // The server's close frame: unmasked, its code first.
  const std::string close = Received(pair.client);
  ASSERT_GE(close.size(), 4u);
  EXPECT_EQ(static_cast<uint8_t>(close[0]), 0x88);
  EXPECT_EQ(static_cast<uint8_t>(close[2]) << 8 | static_cast<uint8_t>(close[3]),
            1009);
}

// The code of the server's close frame in `bytes` (its frames, unmasked),
// or 0 when none came.
int CloseCode(const std::string& bytes) {
  for (size_t at = 0; at + 2 <= bytes.size();) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    size_t size = byte(at + 1) & 0x7f;
    size_t head = 2;
    if (size == 126) {
      size = byte(at + 2) << 8 | byte(at + 3);
      head = 4;
    }
    if ((byte(at) & 0x0f) == 0x8 && size >= 2 && at + head + 2 <= bytes.size())
      return byte(at + head) << 8 | byte(at + head + 1);
    at += head + size;
  }
  return 0;
}

TEST(WebConnectionTest, EndlessEmptyFramesOfOneMessageCloseWith1009Soon) {
  TcpPair pair;
  ASSERT_GE(pair.server, 0);
  WebConnection connection(pair.server, kUpgrade);
  ASSERT_TRUE(connection.Accept());
  ASSERT_TRUE(Received(pair.client).starts_with("HTTP/1.1 101"));
  // A message begun, then empty continuation frames for as long as the
  // server reads them, and never an answer to its close.
  std::atomic<bool> stop = false;
  std::thread sender([&] {
    const std::string first = Frame(0x1, "d", false);
    send(pair.client, first.data(), first.size(), MSG_NOSIGNAL);
    std::string burst;
    for (int i = 0; i < 1000; ++i) burst += Frame(0x0, "", false);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stop && std::chrono::steady_clock::now() < end &&
           send(pair.client, burst.data(), burst.size(), MSG_NOSIGNAL) > 0) {
    }
  });
  const int64_t start = WebConnection::NowMs();
  while (!connection.Closed() && WebConnection::NowMs() < start + 5000)
    connection.Receive(start + 5000);
  EXPECT_TRUE(connection.Closed());
  EXPECT_TRUE(connection.Incoming().empty());
  const int64_t closedAt = WebConnection::NowMs();
  connection.Close();
  // The client that does not answer the close is dropped within about a
  // second, though it keeps sending.
  EXPECT_LT(WebConnection::NowMs() - closedAt,
            WebConnection::kCloseWaitMs + 1000);
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = recv(pair.client, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  stop = true;
  sender.join();
  EXPECT_EQ(CloseCode(bytes), 1009);
}

// Takes what comes in until `want` messages, numbered from `next`, have
// come in order or the connection closes; returns the most held at once.
size_t TakeNumbered(WebConnection& connection, int& next, int want) {
  size_t mostHeld = 0;
  const int64_t deadline = WebConnection::NowMs() + 20000;
  while (next < want && !connection.Closed() &&
         WebConnection::NowMs() < deadline) {
    connection.Receive(deadline);
    size_t held = 0;
    for (const std::string& m : connection.Incoming()) {
      held += m.size() + sizeof(std::string);
      if (m != std::to_string(next)) break;
      ++next;
    }
    mostHeld = std::max(mostHeld, held);
    connection.Incoming().clear();
  }
  return mostHeld;
}

TEST(WebConnectionTest, ABurstIsHeldABoundedPartAtATimeAndAFloodIsClosedWith1008) {
  TcpPair pair;
  ASSERT_GE(pair.server, 0);
  WebConnection connection(pair.server, kUpgrade);
  ASSERT_TRUE(connection.Accept());
  ASSERT_TRUE(Received(pair.client).starts_with("HTTP/1.1 101"));
  // More than the socket's buffers hold, from a thread of its own: the
  // client writes only as fast as the connection reads. A dozen holds'
  // worth of messages, then nothing: all come, whole and in order.
  constexpr int kBurst = 20000;
  std::string burst;
  for (int i = 0; i < kBurst; ++i) burst += Frame(0x1, std::to_string(i));
  std::thread bursting([&] { SendAll(pair.client, burst); });
  int next = 0;
  const size_t mostHeld = TakeNumbered(connection, next, kBurst);
  bursting.join();
  EXPECT_EQ(next, kBurst);
  EXPECT_GT(mostHeld, WebConnection::kMaxHeldIncomingBytes / 2);
  EXPECT_LE(mostHeld, WebConnection::kMaxHeldIncomingBytes + 64);
  EXPECT_FALSE(connection.Closed());

  // Messages without end: closed as a flood after a bounded part more.
  std::atomic<bool> stop = false;
  std::thread flooding([&] {
    std::string part;
    for (int i = 0; i < 1000; ++i) part += Frame(0x1, "dKeyA,0,0,0,a");
    size_t at = 0;  // frames go whole, however the sends cut them
    while (!stop) {
      pollfd p{pair.client, POLLOUT, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      const ssize_t n =
          send(pair.client, part.data() + at, part.size() - at, MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN) break;
      if (n > 0) at = (at + static_cast<size_t>(n)) % part.size();
    }
  });
  int flood = 0;
  TakeNumbered(connection, flood, 1 << 30);
  EXPECT_TRUE(connection.Closed());
  stop = true;
  flooding.join();
  // The client ends its side, leaving what it sent unread.
  shutdown(pair.client, SHUT_WR);
  connection.Close();
  const std::string close = Received(pair.client);
  ASSERT_GE(close.size(), 4u);
  EXPECT_EQ(static_cast<uint8_t>(close[0]), 0x88);
  EXPECT_EQ(static_cast<uint8_t>(close[2]) << 8 | static_cast<uint8_t>(close[3]),
            1008);
}

}  // namespace
}  // namespace kq::serve
