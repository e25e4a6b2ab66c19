// Speech through speech-dispatcher, against a private headless server
// (its generic module writes each message it is given to a file; audio
// goes to ALSA's null device): what reaches it, and a server that stops
// answering while the program runs.
#include "host/speech/speechd_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/program_in_pty.h"

namespace kq {
namespace {

// Both this and the generic module must be present. The constructor checks them before it starts
// anything, and REQUIRE_SPEECHD checks them again to choose between a skip and a failure.
constexpr const char* kServer = "/usr/bin/speech-dispatcher";
constexpr const char* kGenericModule =
    "/usr/lib/speech-dispatcher-modules/sd_generic";

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

using test::Eventually;
using test::ProgramInPty;

class PrivateSpeechd {
 public:
  PrivateSpeechd() {
    if (!Exists(kServer) || !Exists(kGenericModule)) return;
    char dir[] = "/tmp/kq-speechd-XXXXXX";
    if (!mkdtemp(dir)) return;
    dir_ = dir;
    mkdir((dir_ + "/conf").c_str(), 0700);
    mkdir((dir_ + "/conf/modules").c_str(), 0700);
    said_ = dir_ + "/said.txt";
    std::ofstream(dir_ + "/conf/speechd.conf")
        << "CommunicationMethod \"unix_socket\"\n"
        << "SocketPath \"" << dir_ << "/speechd.sock\"\n"
        << "Timeout 0\nLogLevel 1\nLogDir \"" << dir_ << "\"\n"
        << "DefaultLanguage \"en\"\n"
        // Even the generic module opens an audio device.
        << "AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n"
        << "AddModule \"recorder\" \"sd_generic\" \"" << dir_
        << "/conf/modules/recorder.conf\"\nDefaultModule recorder\n";
    std::ofstream(dir_ + "/conf/modules/recorder.conf")
        << "GenericExecuteSynth \"printf '%s\\\\n' '$DATA' >> " << said_
        << "\"\n"
        << "GenericLanguage \"en\" \"en\" \"utf-8\"\n"
        << "AddVoice \"en\" \"MALE1\" \"en\"\nDefaultVoice \"en\"\n";
    Launch();
  }
  // Killed, and started again on the same socket.
  void Restart() {
    Kill();
    unlink((dir_ + "/speechd.sock").c_str());
    Launch();
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGCONT);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  ~PrivateSpeechd() {
    Kill();
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  bool Ready() const { return ready_; }
  std::string Address() const {
    return "unix_socket:" + dir_ + "/speechd.sock";
  }
  void Stop() { kill(pid_, SIGSTOP); }
  std::vector<std::string> Said() const {
    std::ifstream in(said_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool SaidContains(const std::string& text) const {
    for (const std::string& line : Said())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  void Launch() {
    pid_ = fork();
    if (pid_ == 0) {
      setenv("HOME", dir_.c_str(), 1);
      setenv("PULSE_RUNTIME_PATH", (dir_ + "/pulse").c_str(), 1);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      execl(kServer, kServer, "-s", "-C", (dir_ + "/conf").c_str(), "-P",
            (dir_ + "/speechd.pid").c_str(), "-t", "0",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    ready_ =
        pid_ > 0 && Eventually([&] { return Exists(dir_ + "/speechd.sock"); });
  }

  std::string dir_, said_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

// Must stand in the test body itself, since GTEST_SKIP and ASSERT_TRUE return from the function
// they are in. A missing installation skips the test; an installed server that did not start fails
// it.
#define REQUIRE_SPEECHD(server)                                            \
  if (!Exists(kServer) || !Exists(kGenericModule))                         \
    GTEST_SKIP()                                                           \
        << "speech-dispatcher is not installed here (Debian package "      \
           "speech-dispatcher): the speech-dispatcher output is untested"; \
  ASSERT_TRUE(server.Ready()) << "the private speech-dispatcher did not start"

TEST(SpeechdOutputTest, EachUtteranceReachesTheServerInOrder) {
  PrivateSpeechd server;
  REQUIRE_SPEECHD(server);
  // The address is needed only while Open connects. It is removed straight afterwards so that it
  // does not carry over into later tests in this process.
  setenv("SPEECHD_ADDRESS", server.Address().c_str(), 1);
  std::unique_ptr<SpeechdOutput> output = SpeechdOutput::Open(2000);
  unsetenv("SPEECHD_ADDRESS");
  ASSERT_NE(output, nullptr);
  output->Speak({"Student's Menu", "a s d f space"});
  ASSERT_TRUE(Eventually([&] { return server.Said().size() >= 2; }));
  output->Speak({"f space"});
  ASSERT_TRUE(Eventually([&] { return server.Said().size() >= 3; }));
  // Compares the whole list, so a repeated, split or reordered utterance fails too, as does a
  // mangled apostrophe.
  EXPECT_EQ(server.Said(), (std::vector<std::string>{
                               "Student's Menu", "a s d f space", "f space"}));
  output->Close();
  EXPECT_FALSE(output->Lost());
}

TEST(SpeechdOutputTest, AServerThatGoesAndComesBackIsTakenAgain) {
  PrivateSpeechd server;
  REQUIRE_SPEECHD(server);
  setenv("SPEECHD_ADDRESS", server.Address().c_str(), 1);
  // Looked up again at each connection, as the user's own would be.
  std::unique_ptr<SpeechdOutput> output = SpeechdOutput::Open(2000);
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->Reachable());
  server.Kill();
  // Seen gone within a check or two, even with nothing to say.
  EXPECT_TRUE(Eventually([&] { return !output->Reachable(); }));
  server.Restart();
  ASSERT_TRUE(server.Ready());
  EXPECT_TRUE(Eventually([&] { return output->Reachable(); }));
  output->Speak({"back again"});
  EXPECT_TRUE(Eventually([&] { return server.SaidContains("back again"); }));
  output->Close();
  unsetenv("SPEECHD_ADDRESS");
}

TEST(SpeechdOutputTest, NoServerMeansNoOutput) {
  setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/keyquill/speechd.sock",
         1);
  EXPECT_EQ(SpeechdOutput::Open(), nullptr);
  unsetenv("SPEECHD_ADDRESS");
}

TEST(SpeechdOutputTest, AStoppedServerLeavesKeysAndScreenResponsive) {
  PrivateSpeechd server;
  REQUIRE_SPEECHD(server);
  ProgramInPty program({"/NT", "--speech=speechd", "--no-sound"},
                       {{"SPEECHD_ADDRESS", server.Address()}});
  ASSERT_TRUE(program.Shows("Press Enter to begin"));
  // Connected: the notice is spoken.
  ASSERT_TRUE(Eventually([&] { return server.SaidContains("demonstration"); }))
      << "the program did not speak through the private server";
  // Stopped only after speech has got through. Stopping earlier could let the test pass with a
  // program that never connected.
  server.Stop();
  program.Type("\r");
  ASSERT_TRUE(program.Shows("Student name"));
  program.Type("ann\r");
  ASSERT_TRUE(program.Shows("Student's Menu"));
  // The hex escape ends before the x, which is no hex digit, so two bytes are sent: ESC and x.
  program.Type("\x1bx");  // Alt-X: the ordering page, then any key ends
  ASSERT_TRUE(program.Shows("Press any key"));
  program.Type("q");
  const int status = program.ExitStatus();
  // The exit code has a meaning only if the program exited by itself; after death by a signal the
  // raw status is printed.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The whole program in a terminal too small for it, speaking through
// speech-dispatcher: the size notice is spoken, and a key, not acted on,
// rings the bell and has the notice written and spoken again.
TEST(SpeechdOutputTest, TheSizeNoticeIsSpokenAndAKeyHasItSaidAgain) {
  PrivateSpeechd server;
  REQUIRE_SPEECHD(server);
  const std::string notice = "needs a terminal of at least 80 columns";
  // Counts the lines holding the notice: each comparison adds 0 or 1.
  auto spoken = [&] {
    size_t n = 0;
    for (const std::string& line : server.Said())
      n += line.find(notice) != std::string::npos;
    return n;
  };
  ProgramInPty program({"/NT", "--speech=speechd", "--no-sound"},
                       {{"SPEECHD_ADDRESS", server.Address()}}, 70, 20);
  ASSERT_TRUE(program.Shows("Please make it larger."));
  // Waits for the first notice before the key is sent, so that a second one can be put down to the
  // key.
  ASSERT_TRUE(Eventually([&] { return spoken() >= 1; }));
  program.Type("\r");
  ASSERT_TRUE(Eventually([&] { return program.Count("\a") >= 1; }));
  EXPECT_TRUE(Eventually([&] { return spoken() >= 2; }));
  EXPECT_EQ(program.Count("Please make it larger."), 2u);

  // The Enter was dropped: the screen comes back at the notice it hid.
  program.Resize(80, 25);
  ASSERT_TRUE(program.Shows("Press Enter to begin"));
  program.Type("\r");
  ASSERT_TRUE(program.Shows("Student name"));
}

}  // namespace
}  // namespace kq
