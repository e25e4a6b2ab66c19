// Taking Fenrir's socket at start: a made-up /proc with a parent chain
// that leads (or not) to a Fenrir, its settings file, and a socket that
// appears a moment after the program has started, as Fenrir makes it.
#include "host/speech/fenrir_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "host/speech/fenrir_socket.h"

namespace kq {
namespace {

namespace fs = std::filesystem;

std::string Nul(std::initializer_list<std::string_view> fields) {
  std::string s;
  for (std::string_view f : fields) {
    s += f;
    s += '\0';
  }
  return s;
}

TEST(FenrirProcessTest, FenrirIsKnownByItsProgramOrTheScriptPythonRuns) {
  const struct {
    std::string cmdline;
    bool fenrir;
  } cases[] = {
      {Nul({"/usr/bin/python3", "/usr/bin/fenrir", "-f"}), true},
      {Nul({"python3.11", "/opt/probe/fenrir-hooked", "-s", "x.conf"}), true},
      {Nul({"/usr/local/bin/fenrir"}), true},
      {Nul({"/usr/bin/python3", "/usr/bin/orca"}), false},
      {Nul({"/bin/bash", "/usr/bin/fenrir"}), false},  // a shell reading it
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsFenrirCommand(c.cmdline), c.fenrir) << c.cmdline;
}

TEST(FenrirProcessTest, TheRemoteSettingsWithTheCommandLineOverrides) {
  const std::string file =
      "[speech]\nenable=True\ndriver=speechdDriver\n"
      "[remote]\n# driver\nenable = True\ndriver = unixDriver\n"
      "socketpath = /run/fenrir/\n[barrier]\nenable=False\n";
  const struct {
    std::string text, overrides;
    bool socket;
    std::string dir;
  } cases[] = {
      {file, "", true, "/run/fenrir/"},
      {file, "remote#enable=False", false, "/run/fenrir/"},
      {file, "speech#rate=0.5;remote#driver=tcpDriver", false, "/run/fenrir/"},
      {"[remote]\nenable=False\ndriver=unixDriver\n",
       "remote#enable=True;remote#socketpath=/tmp/x/", true, "/tmp/x/"},
      // Keys of another section count for nothing.
      {"[speech]\nenable=True\ndriver=unixDriver\n", "", false, "/tmp/"},
      {"", "", false, "/tmp/"},
  };
  for (const auto& c : cases) {
    const FenrirRemote remote = ParseFenrirRemote(c.text, c.overrides);
    EXPECT_EQ(remote.socket, c.socket) << c.overrides;
    EXPECT_EQ(remote.socketDir, c.dir) << c.overrides;
  }
  const FenrirCommandSettings given = FenrirSettingsOf(
      Nul({"python3", "fenrir", "-s", "/", "--options=remote#enable=True"}));
  EXPECT_EQ(given.file, "/");
  EXPECT_EQ(given.overrides, "remote#enable=True");
  // A settings file that is not there: Fenrir reads the system one.
  EXPECT_EQ(FenrirSettingsOf(Nul({"fenrir", "-s", "/no/such.conf"})).file,
            "/etc/fenrirscreenreader/settings/settings.conf");
}

// A made-up /proc: the program's parent 300 (a shell) under 200, which
// runs `ancestor` with its settings in the same folder; 201 is 200's
// helper, whose number names Fenrir's socket.
class FenrirStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/kq-fenrir-start-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root = dir;
    fs::create_directories(root + "/proc");
  }
  void TearDown() override {
    if (socketThread.joinable()) socketThread.join();
    if (listener >= 0) close(listener);
    fs::remove_all(root);
  }
  void Process(pid_t pid, pid_t parent, const std::string& cmdline) {
    const std::string d = root + "/proc/" + std::to_string(pid);
    fs::create_directories(d);
    std::ofstream(d + "/stat")
        << pid << " (x) S " << parent << " 1 1 0 -1 4194560\n";
    std::ofstream(d + "/cmdline") << cmdline;
  }
  void Chain(const std::string& ancestor, bool socketInSettings) {
    std::ofstream(root + "/settings.conf")
        << "[remote]\nenable=" << (socketInSettings ? "True" : "False")
        << "\ndriver=unixDriver\nsocketpath=" << root << "/\n";
    Process(300, 200, Nul({"/bin/bash", root + "/run.sh"}));
    Process(200, 1, Nul({"/usr/bin/python3", ancestor, "-s",
                         root + "/settings.conf"}));
    Process(201, 200, Nul({"/usr/bin/python3", ancestor}));
  }
  // Fenrir's socket, made `afterMs` from now: listening, so that the
  // program's messages are taken.
  void SocketAfter(int afterMs) {
    socketThread = std::thread([this, afterMs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      FenrirAddress(root + "/fenrirscreenreader-201.sock", address);
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) ==
              0 &&
          listen(fd, 16) == 0)
        listener = fd;
      else
        close(fd);
    });
  }
  FenrirStart Start(SpeechMode mode, int waitMs) {
    FenrirStart s;
    s.mode = mode;
    s.parent = 300;
    s.procRoot = root + "/proc";
    s.lockDir = "";
    s.waitMs = waitMs;
    return s;
  }

  std::string root;
  std::thread socketThread;
  int listener = -1;
};

TEST_F(FenrirStartTest, TheSocketIsWaitedForOnlyWhereAFenrirWillMakeIt) {
  const struct {
    const char* what;
    SpeechMode mode;
    const char* ancestor;  // the program 200 runs
    bool socketInSettings;
    bool found;        // the output took the socket made 300 ms late
    bool readsScreen;  // else: a Fenrir reads the screen
  } cases[] = {
      {"auto, Fenrir with its socket", SpeechMode::Auto, "/usr/bin/fenrir",
       true, true, false},
      {"auto, Fenrir without a socket", SpeechMode::Auto, "/usr/bin/fenrir",
       false, false, true},
      {"auto, no Fenrir", SpeechMode::Auto, "/usr/bin/orca", true, false,
       false},
      {"fenrir by name", SpeechMode::Fenrir, "/usr/bin/fenrir", false, true,
       false},
      {"screen under Fenrir", SpeechMode::Screen, "/usr/bin/fenrir", true,
       false, true},
      {"speech-dispatcher", SpeechMode::Speechd, "/usr/bin/fenrir", true,
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Chain(c.ancestor, c.socketInSettings);
    SocketAfter(300);
    FenrirStarted started = StartFenrir(Start(c.mode, 3000));
    EXPECT_EQ(started.output != nullptr, c.found);
    EXPECT_EQ(started.readsScreen, c.readsScreen);
    if (started.output) {
      EXPECT_EQ(started.output->SocketPath(),
                root + "/fenrirscreenreader-201.sock");
      started.output->Close();
    }
  }
}

TEST_F(FenrirStartTest, ASocketThatNeverComesLeavesTheScreenToFenrir) {
  Chain("/usr/bin/fenrir", true);
  FenrirStarted started = StartFenrir(Start(SpeechMode::Auto, 200));
  EXPECT_EQ(started.output, nullptr);
  EXPECT_TRUE(started.readsScreen);
}

}  // namespace
}  // namespace kq
