// The server with a client that opens its session and never reads: once
// its socket's buffers are full the session is closed, and another
// session meanwhile is answered as ever. Node cannot shrink a socket's
// receive buffer, so this client is written with plain sockets.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

class Server {
 public:
  Server() {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execl(KEYQUILL_PROGRAM, KEYQUILL_PROGRAM, "--serve=127.0.0.1:0", "--without-key",
            "--still", nullptr);
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (line.find('\n') == std::string::npos && read(out[0], &c, 1) == 1)
      line += c;
    close(out[0]);
    const size_t colon = line.rfind(':');
    if (colon != std::string::npos) port_ = std::stoi(line.substr(colon + 1));
  }
  ~Server() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// A WebSocket session opened by hand; `receiveBuffer` > 0 shrinks the
// socket's receive buffer before it connects.
int OpenSession(int port, int receiveBuffer) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (receiveBuffer > 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  timeval timeout{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return -1;
  const std::string request =
      "GET /session HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
      "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
      "Sec-WebSocket-Version: 13\r\n\r\n";
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  // The answer's header, byte by byte so that nothing after it is taken.
  std::string answer;
  char c;
  while (answer.find("\r\n\r\n") == std::string::npos &&
         recv(fd, &c, 1, 0) == 1)
    answer += c;
  if (!answer.starts_with("HTTP/1.1 101")) {
    close(fd);
    return -1;
  }
  return fd;
}

// One text message from the client, masked with a zero mask.
bool SendText(int fd, const std::string& text) {
  std::string frame = {'\x81', static_cast<char>(0x80 | text.size()), 0, 0, 0,
                       0};
  frame += text;
  return send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(frame.size());
}

bool Press(int fd, const std::string& code, const std::string& ch = "") {
  return SendText(fd, "d" + code + ",0,0,0," + ch) &&
         SendText(fd, "u" + code + ",0,0,0," + ch);
}

// Whether anything comes in within `ms`.
bool Answered(int fd, int ms) {
  char buffer[65536];
  bool any = false;
  for (const auto end = Clock::now() + milliseconds(ms); Clock::now() < end;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) > 0 && recv(fd, buffer, sizeof buffer, 0) > 0)
      any = true;
    else if (any)
      return true;
  }
  return any;
}

TEST(ServerNeverReadTest, ASessionThatNeverReadsIsClosedAndTheOthersGoOn) {
  Server server;
  ASSERT_GT(server.port(), 0);
  const int other = OpenSession(server.port(), 0);
  const int stuck = OpenSession(server.port(), 2048);
  ASSERT_GE(other, 0);
  ASSERT_GE(stuck, 0);
  ASSERT_TRUE(Answered(other, 2000));

  // Into Learn the Keyboard, where every key is named, then keys until
  // the answers no longer fit the sockets' buffers.
  for (const char* step : {"Enter", "Enter", "KeyX", "Enter"}) {
    Press(stuck, step, std::string(step) == "KeyX" ? "x" : "");
    std::this_thread::sleep_for(milliseconds(200));
  }
  for (int i = 0; i < 4; ++i) Press(stuck, "ArrowDown");
  Press(stuck, "Enter");
  std::this_thread::sleep_for(milliseconds(300));
  for (int i = 0; i < 20000; ++i) Press(stuck, "KeyA", "a");

  // The other session is answered while the stuck one waits.
  ASSERT_TRUE(Press(other, "Enter"));
  EXPECT_TRUE(Answered(other, 2000));

  // The stuck session is closed: what it sends is refused in the end.
  bool closed = false;
  for (const auto end = Clock::now() + std::chrono::seconds(30);
       !closed && Clock::now() < end;) {
    closed = !Press(stuck, "KeyA", "a");
    std::this_thread::sleep_for(milliseconds(100));
  }
  EXPECT_TRUE(closed);
  ASSERT_TRUE(Press(other, "KeyX", "x"));
  EXPECT_TRUE(Answered(other, 2000));
  close(stuck);
  close(other);
}

}  // namespace
