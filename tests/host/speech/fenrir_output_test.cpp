// Speech through Fenrir's remote control socket, against a stand-in
// socket: what is said for whole runs of the program, compared with the
// heard stream, and Fenrir's settings given back on every way out.
#include "host/speech/fenrir_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "host/headless/headless_host.h"
#include "host/speech/fenrir_socket.h"
#include "host/speech/fenrir_stand_in.h"
#include "host/speech/speech_host.h"
#include "host/speech/utterances.h"
#include "lessons/lessons.h"
#include "screen/speech_line.h"
#include "shell/program.h"
#include "support/test_machine.h"

namespace kq {
namespace {

constexpr int64_t kFast = 100;
constexpr int64_t kShown = 500;
const std::string kSay = "command say ";

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A fresh folder for the lock files, removed with what is in it.
struct LockDir {
  std::string path;
  LockDir() {
    char dir[] = "/tmp/kq-locks-XXXXXX";
    if (mkdtemp(dir)) path = std::string(dir) + "/";
  }
  ~LockDir() {
    for (const std::string& f : Files()) unlink((path + f).c_str());
    rmdir(path.c_str());
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.emplace_back(e->d_name);
      closedir(d);
    }
    return names;
  }
};

struct FenrirRun {
  int code = -1;
  std::vector<std::string> messages;  // all, from the first to the reset
  std::vector<HeardWrite> heard;      // the heard stream
  std::vector<HeadlessHost::Highlight> highlights;

  // The utterances of every say message, in order.
  std::vector<std::string> Utterances() const {
    std::vector<std::string> out;
    for (const std::string& m : messages) {
      if (!m.starts_with(kSay)) continue;
      std::istringstream in(m.substr(kSay.size()));
      for (std::string line; std::getline(in, line);) out.push_back(line);
    }
    return out;
  }
  bool Said(const std::string& utterance) const {
    for (const std::string& u : Utterances())
      if (u == utterance) return true;
    return false;
  }
};

// Runs the program on `host`'s script with speech going to a stand-in
// Fenrir, as the program's start-up and end do it.
FenrirRun RunWithFenrir(HeadlessHost& host,
                        const std::vector<std::string>& params) {
  test::FenrirStandIn fenrir;
  LockDir locks;
  FenrirRun run;
  std::unique_ptr<FenrirOutput> output =
      FenrirOutput::Open({fenrir.Path()}, locks.path);
  if (!output) {
    ADD_FAILURE() << "the stand-in's socket was not taken";
    return run;
  }
  SpeechHost speech(host, output.get(), &host);
  run.code =
      test::RunScenario(speech, speech, params, {.speechWordPauseMs = 0});
  speech.FlushSpeech();
  output->Close();
  run.messages = fenrir.WaitForMessage(FenrirOutput::kReset);
  run.heard = host.heard;
  run.highlights = host.highlights;
  return run;
}

// Every word of the heard stream is said, in order, and nothing else but
// the highlighted items of lists just drawn; the first message turns
// Fenrir's reading off and the last gives it back.
void ExpectHeardStreamSaid(const FenrirRun& run) {
  ASSERT_GE(run.messages.size(), 2u);
  EXPECT_EQ(run.messages.front(), FenrirOutput::kReadingOff);
  EXPECT_EQ(run.messages.back(), FenrirOutput::kReset);
  std::vector<std::string> heardWords, saidWords;
  size_t next = 0;  // the next highlight
  for (size_t i = 0; i <= run.heard.size(); ++i) {
    for (;
         next < run.highlights.size() && run.highlights[next].heardBefore == i;
         ++next)
      if (run.highlights[next].afterDraw)
        for (std::string& w : Words(SpokenText(run.highlights[next].text)))
          heardWords.push_back(w);
    if (i < run.heard.size())
      for (std::string& w : Words(SpokenText(run.heard[i].text)))
        heardWords.push_back(w);
  }
  for (const std::string& u : run.Utterances())
    for (std::string& w : Words(u)) saidWords.push_back(w);
  EXPECT_EQ(saidWords, heardWords);
  for (size_t i = 0; i < std::min(saidWords.size(), heardWords.size()); ++i)
    if (saidWords[i] != heardWords[i]) {
      ADD_FAILURE() << "word " << i << ": said " << saidWords[i] << ", heard "
                    << heardWords[i];
      break;
    }
}

std::string ModelText(int slot) {
  return std::string(AsdfLesson.drillLines[slot - 1].substr(2));
}

TEST(FenrirOutputTest, TheTitleScreenIsSaidOnceInOneMessage) {
  HeadlessHost host;
  host.Pause(3000).Press("Esc");
  FenrirRun run = RunWithFenrir(host, {});
  EXPECT_EQ(run.code, 0);
  ExpectHeardStreamSaid(run);
  // Written text and announcements come before the first wait: one message,
  // so that none cuts another short. The twinkles are not heard at all.
  ASSERT_EQ(run.messages.size(), 3u);
  EXPECT_EQ(run.messages[1], kSay +
                                 "Keyquill Student Program Demo Version 1 0\n"
                                 "copyright 1994 1996 vellander\n"
                                 "all rights reserved\n"
                                 "programmed by ruth anselm and joel varga\n"
                                 "Press Enter to continue or Escape to exit");
}

TEST(FenrirOutputTest, ADrillLineWithAWrongKeyAndTheChart) {
  HeadlessHost host;
  host.Press("Enter").Type("ann").Press("Enter").Press("Enter");
  host.Press("Enter", kShown).Press("Enter", kShown);
  host.Type("asd", kFast)
      .Press("x", kShown)
      .Type(ModelText(1).substr(3), kFast);
  host.Press("Enter", kShown);
  for (int slot = 2; slot <= 10; ++slot)
    host.Type(ModelText(slot), kFast).Press("Enter", kShown);
  host.Press("Enter", kShown);
  for (int slot = 8; slot <= 10; ++slot) host.Type(ModelText(slot), kFast);
  host.Press("Esc", kShown).Press("Esc", kShown);  // results, then the chart
  host.Press("Alt+X", kShown).Press("Esc", kShown);
  FenrirRun run = RunWithFenrir(host, {"/NT"});
  EXPECT_EQ(run.code, 0);
  ExpectHeardStreamSaid(run);
  const std::vector<std::string> u = run.Utterances();
  // The opening of the line, spelled, is one utterance; then the typed
  // keys one by one, the wrong key's rest of the word, spelled.
  auto at = std::find(u.begin(), u.end(), "a s d f space");
  ASSERT_NE(at, u.end());
  ASSERT_GE(u.end() - at, 5);
  EXPECT_EQ(
      std::vector<std::string>(at, at + 5),
      (std::vector<std::string>{"a s d f space", "a", "s", "d", "f space"}));
  // No status title and no row 1 ever reaches Fenrir.
  for (const std::string& m : run.messages)
    EXPECT_EQ(m.find("Keyboard Drill ASDF"), std::string::npos) << m;
  // The chart announces its first key.
  EXPECT_TRUE(
      run.Said("a 100 percent average accuracy and 100 percent last drill"))
      << [&] {
           std::string all;
           for (const std::string& x : u) all += x + "\n";
           return all.substr(all.size() > 2500 ? all.size() - 2500 : 0);
         }();
}

TEST(FenrirOutputTest, AMenuItemIsSentOnArrivalAndLeftToFenrirAsTheBarMoves) {
  HeadlessHost host;
  host.Press("Enter").Type("ann").Press("Enter");
  host.Press("Down", kShown).Press("Alt+X", kShown);
  FenrirRun run = RunWithFenrir(host, {"/NT"});
  ExpectHeardStreamSaid(run);
  const std::vector<std::string> u = run.Utterances();
  // The menu's words, then its first item on its own.
  auto at =
      std::find(u.begin(), u.end(), "Work with Keyboard Drills on the Disk");
  ASSERT_NE(at, u.begin()) << ::testing::PrintToString(u);
  ASSERT_NE(at, u.end()) << ::testing::PrintToString(u);
  EXPECT_EQ(at[-1], "Do you want to");
  EXPECT_FALSE(run.Said("Make Up Your Own Keyboard Drill"));
  EXPECT_EQ(host.HighlightTexts(),
            (std::vector<std::string>{"Work with Keyboard Drills on the Disk",
                                      "Make Up Your Own Keyboard Drill"}));
}

TEST(FenrirOutputTest, AWaitingKeyCutsTheSayShortWhereItStops) {
  HeadlessHost host;
  host.Press("Enter").Type("ann").Press("Enter").Press("Enter");
  host.Press("Enter", kShown).Press("Enter", kShown);
  // The word's last key and the next line's first arrive together: the
  // next word's Say starts with a key waiting and stops after one token.
  host.Type("asdf", kFast).Press("Space", kFast).Press("a", 0);
  host.Pause(kShown)
      .Press("Esc", kShown)
      .Press("Alt+X", kShown)
      .Press("Esc", kShown);
  FenrirRun run = RunWithFenrir(host, {"/NT"});
  ExpectHeardStreamSaid(run);
  EXPECT_TRUE(run.Said("a s d f"))
      << ::testing::PrintToString(run.Utterances());
}

TEST(FenrirOutputTest, ReadingComesBackWhenTheProgramIsKilled) {
  // The program is a child process, forked while this one has no other
  // thread.
  test::FenrirStandIn fenrir("fenrir.sock", false);
  LockDir locks;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::unique_ptr<FenrirOutput> output =
        FenrirOutput::Open({fenrir.Path()}, locks.path);
    if (output) output->Speak({"hello"});
    const char byte = output ? 'y' : 'n';
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    for (;;) pause();
  }
  fenrir.Serve();
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  fenrir.WaitForMessages(2);  // reading off, hello
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(fenrir.WaitForMessage(FenrirOutput::kReset),
            (std::vector<std::string>{FenrirOutput::kReadingOff, kSay + "hello",
                                      FenrirOutput::kReset}));
  close(ready[0]);
  close(ready[1]);
}

// ---- Copies sharing one socket.

size_t Resets(const std::vector<std::string>& messages) {
  return static_cast<size_t>(
      std::count(messages.begin(), messages.end(), FenrirOutput::kReset));
}

TEST(FenrirOutputTest, ReadingComesBackWhenTheLastCopyOnTheSocketEnds) {
  test::FenrirStandIn fenrir;
  LockDir locks;
  std::unique_ptr<FenrirOutput> first =
      FenrirOutput::Open({fenrir.Path()}, locks.path);
  std::unique_ptr<FenrirOutput> second =
      FenrirOutput::Open({fenrir.Path()}, locks.path);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(locks.Files().size(), 1u);
  first->Close();  // returns once its guardian has decided
  second->Speak({"still here"});
  std::vector<std::string> messages = fenrir.WaitForMessages(3);
  EXPECT_EQ(messages, (std::vector<std::string>{FenrirOutput::kReadingOff,
                                                FenrirOutput::kReadingOff,
                                                kSay + "still here"}));
  second->Close();
  messages = fenrir.WaitForMessage(FenrirOutput::kReset);
  EXPECT_EQ(messages.back(), FenrirOutput::kReset);
  EXPECT_EQ(Resets(messages), 1u);
  EXPECT_TRUE(locks.Files().empty());

  // A copy started afterwards is the only user again.
  std::unique_ptr<FenrirOutput> third =
      FenrirOutput::Open({fenrir.Path()}, locks.path);
  ASSERT_TRUE(third);
  third->Close();
  EXPECT_EQ(Resets(fenrir.WaitForMessages(6)), 2u);
}

// Copies killed outright: the guardian of the first says nothing, the
// guardian of the last gives the settings back. This process takes in the
// orphaned guardians, to see each one end.
TEST(FenrirOutputTest, KilledCopiesGiveReadingBackWhenTheLastIsGone) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  test::FenrirStandIn fenrir("fenrir.sock", false);
  LockDir locks;
  auto start = [&] {
    int ready[2];
    if (pipe(ready) != 0) return pid_t{-1};
    const pid_t child = fork();
    if (child == 0) {
      std::unique_ptr<FenrirOutput> output =
          FenrirOutput::Open({fenrir.Path()}, locks.path);
      const char byte = output ? 'y' : 'n';
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      for (;;) pause();
    }
    char byte = 0;
    const bool opened = read(ready[0], &byte, 1) == 1 && byte == 'y';
    close(ready[0]);
    close(ready[1]);
    return opened ? child : pid_t{-1};
  };
  // Both forked before the stand-in's thread starts; their messages wait
  // in the socket's backlog.
  const pid_t first = start();
  const pid_t second = start();
  fenrir.Serve();
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  fenrir.WaitForMessages(2);
  // Kills `copy`, then waits for its guardian (any other child) to end.
  auto kill9 = [](pid_t copy, pid_t other) {
    kill(copy, SIGKILL);
    waitpid(copy, nullptr, 0);
    for (int tries = 0; tries < 500; ++tries) {
      const pid_t ended = waitpid(-1, nullptr, WNOHANG);
      if (ended > 0 && ended != other) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  ASSERT_TRUE(kill9(first, second));
  EXPECT_EQ(fenrir.Messages(),
            (std::vector<std::string>{FenrirOutput::kReadingOff,
                                      FenrirOutput::kReadingOff}));
  ASSERT_TRUE(kill9(second, -1));
  EXPECT_EQ(fenrir.WaitForMessage(FenrirOutput::kReset),
            (std::vector<std::string>{FenrirOutput::kReadingOff,
                                      FenrirOutput::kReadingOff,
                                      FenrirOutput::kReset}));
  EXPECT_TRUE(locks.Files().empty());
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// Waits (at most a few seconds) until `want` holds.
template <typename F>
bool Eventually(F want) {
  for (int i = 0; i < 500 && !want(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return want();
}

TEST(FenrirOutputTest, ASocketThatGoesAndComesBackIsTakenAgain) {
  test::FenrirStandIn fenrir;
  std::unique_ptr<FenrirOutput> out = FenrirOutput::Open({fenrir.Path()}, "");
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->Reachable());
  ASSERT_EQ(fenrir.WaitForMessages(1).size(), 1u);
  fenrir.Vanish();
  out->Speak({"said to no one"});
  EXPECT_TRUE(Eventually([&] { return !out->Reachable(); }));
  fenrir.Return();
  EXPECT_TRUE(Eventually([&] { return out->Reachable(); }));
  out->Speak({"back"});
  // Fenrir started again reads the screen: its reading goes off again
  // before anything is said.
  const std::vector<std::string> got = fenrir.WaitForMessages(3);
  ASSERT_GE(got.size(), 3u) << testing::PrintToString(got);
  EXPECT_EQ(got[0], FenrirOutput::kReadingOff);
  EXPECT_EQ(got[1], FenrirOutput::kReadingOff);
  EXPECT_EQ(got[2], "command say back");
  out->Close();
}

TEST(FenrirOutputTest, NoOutputWithoutASocketThatAnswers) {
  test::FenrirStandIn fenrir;
  LockDir locks;
  EXPECT_EQ(FenrirOutput::Open(
                {fenrir.Dir() + "/missing.sock", "relative.sock"}, locks.path),
            nullptr);
  EXPECT_TRUE(fenrir.Messages().empty());
  EXPECT_TRUE(locks.Files().empty());
}

TEST(FenrirOutputTest, AMessageKeepsWithinWhatFenrirReads) {
  const std::string word = "\u2550\u2550\u2550";  // three bytes a character
  std::vector<std::string> many(4000, word);
  const std::string m = FenrirOutput::SayMessage(many);
  EXPECT_LE(m.size(), FenrirOutput::kMaxMessageBytes);
  // Whole characters: nine bytes a word and a line break after each.
  const size_t tail = (m.size() - kSay.size()) % 10;
  EXPECT_TRUE(tail == 0 || tail == 3 || tail == 6 || tail == 9) << tail;
}

// ---- Finding the socket.

struct Child {
  pid_t pid = fork();
  Child() {
    if (pid == 0) {
      for (;;) pause();
    }
  }
  ~Child() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

void MakeSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  ASSERT_TRUE(FenrirAddress(path, address));
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);  // the socket file stays
}

TEST(FenrirSocketTest, TheSocketOfAFenrirAmongTheAncestorsIsFound) {
  test::FenrirStandIn dir("unused.sock", false);
  const std::string d = dir.Dir() + "/";
  // Helpers whose parent is this process: as if this process were the
  // Fenrir running the program's shell.
  Child helper, foreign;
  const std::string mine =
      d + "fenrirscreenreader-" + std::to_string(helper.pid) + ".sock";
  const std::string other =
      d + "fenrirscreenreader-" + std::to_string(foreign.pid) + ".sock";
  MakeSocket(mine);
  MakeSocket(other);
  MakeSocket(d + "fenrirscreenreader-1.sock");  // init's parent is no ancestor
  MakeSocket(d + "fenrirscreenreader-99999999.sock");  // no such process
  MakeSocket(d + "fenrirscreenreader-deamon.sock");
  const bool root = getuid() == 0;
  if (root) {
    ASSERT_EQ(chown(other.c_str(), 4242, 4242), 0);  // another user's
  }

  FenrirSocketSearch search;
  search.socketDir = d;
  search.startPid = getpid();  // the program's parent
  std::vector<std::string> expected = {mine};
  if (!root) expected.push_back(other);
  std::vector<std::string> found = FenrirSocketCandidates(search);
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);

  // From a process that is not below this one, none of them.
  search.startPid = 1;
  EXPECT_TRUE(FenrirSocketCandidates(search).empty());

  // On a virtual console the console driver's socket comes last.
  search.startPid = getpid();
  search.virtualConsole = true;
  found = FenrirSocketCandidates(search);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.back(), d + "fenrirscreenreader-deamon.sock");
  for (const std::string& f : found) unlink(f.c_str());
  unlink(other.c_str());
  unlink((d + "fenrirscreenreader-1.sock").c_str());
  unlink((d + "fenrirscreenreader-99999999.sock").c_str());
}

}  // namespace
}  // namespace kq
