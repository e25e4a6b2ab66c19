// The terminal host against a pseudo-terminal: what it does to the mode,
// what reaches the screen side, and how it leaves on each way out.
#include "host/terminal/terminal_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "kit/crt.h"

namespace kq {
namespace {

class Recorder : public KeySink {
 public:
  void OnKeyEvent(const KeyEvent& e) override { events.push_back(e); }
  std::vector<KeyEvent> events;
};

bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    Resize(80, 25);
    ASSERT_EQ(tcgetattr(slave, &found), 0);
    options.inFd = options.outFd = slave;
    options.kittyFlags = 0;
    options.caps =
        TerminalCaps{DisplayKind::Colour, CursorStyleKind::Decscusr, false};
  }
  void TearDown() override {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  void Resize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &ws);
  }
  // What the host wrote, once it has been quiet for a moment.
  std::string Output() {
    std::string got;
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }

  int master = -1, slave = -1;
  termios found{};
  std::string transcript;  // what the terminal side read
  TerminalOptions options;
};

TEST_F(PtyTest, RawModeWhileRunningAndTheModeAsFoundAfterStop) {
  {
    TerminalHost host(options);
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;
    termios now{};
    ASSERT_EQ(tcgetattr(slave, &now), 0);
    EXPECT_EQ(now.c_lflag & (ISIG | ICANON | ECHO | IEXTEN), 0u);
    EXPECT_EQ(now.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(now.c_oflag & OPOST, 0u);

    // Break checking was on in the mode found; off, Ctrl-C is a key.
    EXPECT_TRUE(host.BreakCheck());
    host.SetBreakCheck(false);
    EXPECT_FALSE(host.BreakCheck());
    ASSERT_EQ(tcgetattr(slave, &now), 0);
    EXPECT_EQ(now.c_lflag & ISIG, 0u);
    // On, only the interrupt character is live.
    host.SetBreakCheck(true);
    ASSERT_EQ(tcgetattr(slave, &now), 0);
    EXPECT_NE(now.c_lflag & ISIG, 0u);
    EXPECT_EQ(now.c_cc[VSUSP], _POSIX_VDISABLE);
    host.SetBreakCheck(false);

    host.Stop();
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_TRUE(SameMode(after, found));
  }  // a second Stop in the destructor changes nothing
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_TRUE(SameMode(after, found));
}

TEST_F(PtyTest, KeysArriveAndClosedInputEndsTheProgram) {
  TerminalHost host(options);
  std::string error;
  ASSERT_TRUE(host.Start(error)) << error;
  Recorder sink;

  // A deadline with nothing typed returns without events.
  host.Wait(host.NowMs() + 20, sink);
  EXPECT_TRUE(sink.events.empty());

  // The keys the terminal would otherwise keep for itself (interrupt,
  // suspend, quit, flow control, literal next) reach the program.
  const Key controls[] = {Key::C, Key::Z, Key::Backslash,
                          Key::S, Key::Q, Key::V};
  Type("a\x03\x1a\x1c\x13\x11\x16");
  while (sink.events.size() < 7) {
    const size_t before = sink.events.size();
    host.Wait(host.NowMs() + 2000, sink);
    if (sink.events.size() == before) break;
  }
  ASSERT_EQ(sink.events.size(), 7u);
  EXPECT_EQ(sink.events[0].key, Key::A);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(sink.events[i + 1].key, controls[i]) << i;
    EXPECT_NE(sink.events[i + 1].mods & kAnyCtrl, 0) << i;
  }

  close(master);
  master = -1;
  try {
    host.Wait(host.NowMs() + 2000, sink);
    ADD_FAILURE() << "Wait returned although the terminal went away";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, TerminalHost::kInputClosedExitCode);
  }
}

TEST_F(PtyTest, ScreenIsTakenAtTheFirstPresentAndLeftWithTheCursorAtStop) {
  TerminalHost host(options);
  std::string error;
  ASSERT_TRUE(host.Start(error)) << error;
  host.PlainOutput("usage\nline");
  EXPECT_EQ(Output(), "usage\r\nline");

  VideoState video;
  video.At(1, 1).ch = 3;  // a heart
  video.cursorCol = 1;
  video.cursorRow = 24;
  host.Present(video);
  const std::string drawn = Output();
  EXPECT_EQ(drawn.find("\x1b[?7l\x1b[0m\x1b[H\x1b[2J"), 0u);
  EXPECT_NE(drawn.find("\xE2\x99\xA5"), std::string::npos);
  host.Present(video);
  EXPECT_EQ(Output(), "");

  host.Stop();
  const std::string left = Output();
  EXPECT_NE(left.find("\x1b[0m"), std::string::npos);
  EXPECT_NE(left.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(left.find("\x1b[0 q"), std::string::npos);
  EXPECT_EQ(left.substr(left.size() - 7), "\x1b[24;1H");
}

// The clear at the end leaves the terminal's own colours (no SGR after the
// reset), not attribute 07 painted as grey on black; a cell written after
// it is drawn in its own colours again.
TEST_F(PtyTest, EndClearLeavesTheTerminalsDefaultColours) {
  TerminalHost host(options);
  std::string error;
  ASSERT_TRUE(host.Start(error)) << error;
  VideoState video;
  for (auto& row : video.cells) row.fill(Cell{'#', 0x1E});
  host.Present(video);
  Output();

  for (auto& row : video.cells) row.fill(Cell{' ', 0x07});
  video.cursorCol = video.cursorRow = 1;
  host.PresentEndClear(video);
  const std::string cleared = Output();
  EXPECT_EQ(cleared.find("\x1b[0m\x1b[H\x1b[2J"), 0u);
  EXPECT_EQ(cleared.find('m', 4), std::string::npos) << cleared;
  EXPECT_EQ(cleared.find('#'), std::string::npos);
  host.Present(video);
  EXPECT_EQ(Output(), "");

  video.At(5, 3) = Cell{'x', 0x07};
  host.Present(video);
  EXPECT_NE(Output().find("\x1b[0;37;40mx"), std::string::npos);
}

// While the notice hides the screen no key reaches the program: each one
// rings the bell and the notice is written again at the cursor and said
// again; none is kept for when the screen comes back.
TEST_F(PtyTest, SmallTerminalShowsANoticeRefusesKeysAndShowsTheScreenAgain) {
  std::vector<std::string> said;
  options.sayNotice = [&said](std::string_view text) {
    said.emplace_back(text);
  };
  Resize(70, 20);
  TerminalHost host(options);
  std::string error;
  ASSERT_TRUE(host.Start(error)) << error;
  VideoState video;
  video.At(1, 1).ch = 3;
  host.Present(video);
  std::string out = Output();
  EXPECT_NE(out.find(TooSmallNotice(70, 20)), std::string::npos);
  EXPECT_EQ(out.find("\xE2\x99\xA5"), std::string::npos);
  // Said when the program next waits, after its own words: not at a look
  // at the keys, which comes before those words are spoken.
  EXPECT_TRUE(said.empty());
  Recorder sink;
  host.Wait(host.NowMs(), sink);
  EXPECT_TRUE(said.empty());
  host.Wait(host.NowMs() + 20, sink);
  EXPECT_EQ(said, std::vector<std::string>{TooSmallMessage(70, 20)});
  // Words of the hidden screen have the notice said after them again.
  host.NoticeListener().Heard(video, 1, 2, "Press Enter", false);
  host.Wait(host.NowMs() + 20, sink);
  EXPECT_EQ(said.size(), 2u);
  EXPECT_EQ(Output(), "");

  Type("ab\r");
  host.Wait(host.NowMs() + 200, sink);
  EXPECT_TRUE(sink.events.empty());
  EXPECT_EQ(Output(), "\a" + TooSmallReminder(70, 20));
  EXPECT_EQ(said.size(), 3u);
  EXPECT_EQ(said.back(), TooSmallMessage(70, 20));

  Resize(80, 25);
  raise(SIGWINCH);
  host.Wait(host.NowMs(), sink);
  out = Output();
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(out.find("\xE2\x99\xA5"), std::string::npos);
  EXPECT_TRUE(sink.events.empty());
  Type("c");
  host.Wait(host.NowMs() + 2000, sink);
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].key, Key::C);
  EXPECT_EQ(said.size(), 3u);
}

// How the terminal in KittyTranscript answers.
enum class Answers {
  Plain,        // the device attributes only
  Kitty,        // the kitty flags query too
  KittyLate,    // both, but only once it has the first screen
};

// What a terminal saw of the host's start, first screen, a wait and stop,
// answering each device attributes query and, if it knows the kitty
// protocol, each flags query.
std::string KittyTranscript(int master, TerminalOptions options,
                            Answers answers) {
  std::string transcript;
  std::thread terminal([&] {
    std::string seen, held;
    int flags = 0;
    bool screenSeen = answers != Answers::KittyLate;
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 1500) <= 0) return;
      char buf[256];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return;
      seen.append(buf, static_cast<size_t>(n));
      for (size_t at = seen.find("\x1b["); at != std::string::npos;
           at = seen.find("\x1b[")) {
        std::string reply;
        const std::string rest = seen.substr(at);
        size_t used = 2;
        if (rest.starts_with("\x1b[c")) {
          reply = "\x1b[?62;c";
          used = 3;
        } else if (rest.starts_with("\x1b[?u")) {
          if (answers != Answers::Plain)
            reply = "\x1b[?" + std::to_string(flags) + "u";
          used = 4;
        } else if (rest.starts_with("\x1b[>11u")) {
          flags = 11;
          used = 6;
        } else if (rest.starts_with("\x1b[2J")) {
          screenSeen = true;
        } else if (rest.starts_with("\x1b[<u")) {
          transcript += seen.substr(0, at + 4);
          return;
        }
        held += reply;
        if (screenSeen && !held.empty()) {
          if (write(master, held.data(), held.size()) < 0) return;
          held.clear();
        }
        transcript += seen.substr(0, at + used);
        seen.erase(0, at + used);
      }
    }
  });
  {
    TerminalHost host(options);
    std::string error;
    EXPECT_TRUE(host.Start(error)) << error;
    VideoState video;
    host.Present(video);
    Recorder sink;
    host.Wait(host.NowMs() + 300, sink);
    EXPECT_TRUE(sink.events.empty());
    host.Stop();
  }
  terminal.join();
  return transcript;
}

TEST_F(PtyTest, TheKittyProtocolIsPushedOnlyWhereTheTerminalAnsweredForIt) {
  options.kittyFlags = 11;
  options.replyWaitMs = 1000;
  // Asked at the end of the first screen, which does not wait for the
  // answer (so that the answer says the whole screen is drawn); pushed and
  // asked again when the answer is read; popped at the end.
  for (Answers answers : {Answers::Kitty, Answers::KittyLate}) {
    const std::string kitty = KittyTranscript(master, options, answers);
    const size_t screen = kitty.find("\x1b[2J");
    ASSERT_NE(screen, std::string::npos) << kitty;
    const size_t query = kitty.find("\x1b[?u\x1b[c");
    ASSERT_NE(query, std::string::npos) << kitty;
    EXPECT_GT(query, kitty.find("\x1b[25;1H")) << kitty;
    const size_t push = kitty.find("\x1b[>11u\x1b[?u\x1b[c");
    ASSERT_NE(push, std::string::npos) << kitty;
    EXPECT_GT(push, screen) << kitty;
    EXPECT_GT(kitty.find("\x1b[<u"), push) << kitty;
    EXPECT_NE(kitty.find("\x1b[<u"), std::string::npos) << kitty;
  }
  // A terminal that answers only the device attributes gets nothing more
  // of the protocol: no push, no pop.
  const std::string plain = KittyTranscript(master, options, Answers::Plain);
  const size_t query = plain.find("\x1b[?u\x1b[c");
  ASSERT_NE(query, std::string::npos) << plain;
  EXPECT_GT(query, plain.find("\x1b[25;1H")) << plain;
  EXPECT_EQ(plain.find("\x1b[>"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("\x1b[<u"), std::string::npos) << plain;
}

// AwaitShown holds the program until the terminal has answered the query
// at the end of the first screen, which a terminal does once it has drawn
// that screen; a key typed meanwhile ends the wait and comes at the next
// wait.
TEST_F(PtyTest, AwaitShownLastsUntilTheTerminalHasDrawnTheFirstScreen) {
  options.kittyFlags = 11;
  options.replyWaitMs = 1000;
  for (const bool keyFirst : {false, true}) {
    SCOPED_TRACE(keyFirst ? "a key before the answer" : "the answer");
    std::atomic<bool> answered = false, awaited = false;
    std::thread terminal([&] {
      std::string seen;
      while (seen.find("\x1b[?u\x1b[c") == std::string::npos) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 1500) <= 0) return;
        char buf[4096];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) return;
        seen.append(buf, static_cast<size_t>(n));
      }
      if (keyFirst) {
        Type("q");
        // The answer comes only after the wait, for Stop to read.
        for (int i = 0; i < 1500 && !awaited; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else {
        // Late enough that a wait that does not wait is over before it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      answered = true;
      Type("\x1b[?62;c");
    });
    TerminalHost host(options);
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;
    host.Present(VideoState{});
    host.AwaitShown(-1);
    awaited = true;
    EXPECT_EQ(answered.load(), !keyFirst);
    Recorder sink;
    host.Wait(host.NowMs(), sink);
    if (keyFirst) {
      ASSERT_EQ(sink.events.size(), 1u);
      EXPECT_EQ(sink.events[0].text, 'q');
    } else {
      EXPECT_TRUE(sink.events.empty());
    }
    terminal.join();
    host.Stop();
    Output();
  }
}

TEST_F(PtyTest, AnAnswerStillOwedAtStopIsNotLeftForTheShell) {
  options.kittyFlags = 11;
  options.replyWaitMs = 1000;
  // The terminal answers once it has the first screen; the program ends
  // before any wait has read the answer.
  std::thread terminal([&] {
    std::string seen;
    while (seen.find("\x1b[2J") == std::string::npos) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 1500) <= 0) return;
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return;
      seen.append(buf, static_cast<size_t>(n));
    }
    const std::string reply = "\x1b[?11u\x1b[?62;c";
    EXPECT_EQ(write(master, reply.data(), reply.size()),
              static_cast<ssize_t>(reply.size()));
  });
  {
    TerminalHost host(options);
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;
    host.Present(VideoState{});
    host.Stop();
  }
  terminal.join();
  // Nothing is left to read (looked at in raw mode: the mode found would
  // show only whole lines), and nothing of the protocol was pushed.
  termios raw = found;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
  char left[64];
  EXPECT_EQ(read(slave, left, sizeof left), 0);
  EXPECT_EQ(Output().find("\x1b[>"), std::string::npos);
}

TEST_F(PtyTest, ATerminalThatCannotBeDrivenGetsOnlyThePlainMessage) {
  options.kittyFlags = 11;
  options.caps =
      TerminalCaps{DisplayKind::Unsupported, CursorStyleKind::None, false};
  TerminalHost host(options);
  std::string error;
  ASSERT_TRUE(host.Start(error)) << error;
  host.PlainOutput("Change display mode to CO80, BW80 or Mono\n");
  host.Stop();
  EXPECT_EQ(Output(), "Change display mode to CO80, BW80 or Mono\r\n");
}

enum class Ending {
  Exits,    // sent from outside; exits with 128 + signal
  Dies,     // sent from outside; dies of the signal
  Crashes,  // raised inside, as a crash would; dies of the signal
  Ignored,  // sent from outside and ignored; SIGTERM then ends it
};

struct EndCase {
  int signal;
  Ending ending;
};

TEST_F(PtyTest, SignalsRestoreTheTerminalBeforeTheProcessEnds) {
  const EndCase cases[] = {
      {SIGTERM, Ending::Exits},     {SIGHUP, Ending::Exits},
      {SIGINT, Ending::Exits},      {SIGUSR1, Ending::Dies},
      {SIGUSR2, Ending::Dies},      {SIGALRM, Ending::Dies},
      {SIGXCPU, Ending::Dies},      {SIGPROF, Ending::Dies},
      {SIGRTMIN + 1, Ending::Dies}, {SIGSEGV, Ending::Crashes},
      {SIGABRT, Ending::Crashes},   {SIGPIPE, Ending::Ignored},
  };
  for (const EndCase c : cases) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rlimit none{0, 0};
      setrlimit(RLIMIT_CORE, &none);
      TerminalHost host(options);
      std::string error;
      if (!host.Start(error)) _exit(90);
      VideoState video;
      video.cursorRow = 24;
      host.Present(video);
      if (write(ready[1], "r", 1) != 1) _exit(91);
      if (c.ending == Ending::Crashes) raise(c.signal);
      Recorder sink;
      for (;;) host.Wait(-1, sink);
    }
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    if (c.ending != Ending::Crashes) kill(pid, c.signal);
    if (c.ending == Ending::Ignored) {
      // Still running, in raw mode, after the signal came.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      int status = 0;
      EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << c.signal;
      termios now{};
      ASSERT_EQ(tcgetattr(slave, &now), 0);
      EXPECT_EQ(now.c_lflag & ECHO, 0u) << c.signal;
      kill(pid, SIGTERM);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (c.ending == Ending::Exits) {
      ASSERT_TRUE(WIFEXITED(status)) << c.signal;
      EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
    } else if (c.ending == Ending::Ignored) {
      ASSERT_TRUE(WIFEXITED(status)) << c.signal;
      EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.signal;
      EXPECT_EQ(WTERMSIG(status), c.signal);
    }
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_TRUE(SameMode(after, found)) << c.signal;
    // The exit sequence, the last thing written: default cursor shape,
    // shown, at the program's cursor, then on the line below the screen,
    // where the shell's prompt goes.
    const std::string out = Output();
    const std::string exit = "\x1b[0 q\x1b[?25h\x1b[24;1H\x1b[25;1H\r\n";
    ASSERT_GE(out.size(), exit.size()) << c.signal;
    EXPECT_EQ(out.substr(out.size() - exit.size()), exit) << c.signal;
  }
}

TEST_F(PtyTest, StopRequestGivesTheTerminalBackAndContinueTakesItAgain) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A group of its own whose parent is in the same session is not an
    // orphan, so a stop signal really stops it.
    setpgid(0, 0);
    TerminalHost host(options);
    std::string error;
    if (!host.Start(error)) _exit(90);
    VideoState video;
    video.At(1, 1).ch = 3;
    host.Present(video);
    if (write(ready[1], "r", 1) != 1) _exit(91);
    Recorder sink;
    for (;;) host.Wait(-1, sink);
  }
  close(ready[1]);
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  Output();

  kill(pid, SIGTSTP);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  termios now{};
  ASSERT_EQ(tcgetattr(slave, &now), 0);
  EXPECT_TRUE(SameMode(now, found));
  // The shell's "Stopped" goes below the screen.
  const std::string stopped = Output();
  EXPECT_NE(stopped.find("\x1b[?25h"), std::string::npos);
  EXPECT_TRUE(stopped.ends_with("\x1b[25;1H\r\n")) << stopped;

  kill(pid, SIGCONT);
  // The screen comes back whole once the program has its mode again.
  std::string redrawn;
  for (int i = 0; i < 50 && redrawn.find("\xE2\x99\xA5") == std::string::npos;
       ++i)
    redrawn += Output();
  EXPECT_NE(redrawn.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(redrawn.find("\xE2\x99\xA5"), std::string::npos);
  ASSERT_EQ(tcgetattr(slave, &now), 0);
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u);

  kill(pid, SIGTERM);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
}

}  // namespace
}  // namespace kq
