// The program on a braille display, against a private BRLTTY run headless
// (see private_brltty.h): the text read back from what BRLTTY shows at the
// title, in a menu, through a drill's opening, a wrong key and the model's
// next character, in Learn the Keyboard, and BRLTTY's own screen back
// after the program is killed.
#include "host/braille/braille_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "host/braille/private_brltty.h"
#include "support/program_in_pty.h"

namespace kq {
namespace {

using test::PrivateBrltty;
using test::ProgramInPty;

#define REQUIRE_BRLTTY(brltty)                                               \
  if (!PrivateBrltty::Installed())                                           \
    GTEST_SKIP() << "BRLTTY is not installed here (Debian package brltty): " \
                    "the braille output is untested against it";             \
  ASSERT_TRUE(brltty.Ready()) << "the private BRLTTY did not start"

constexpr const char* kDown = "\x1b[B";
constexpr const char* kUp = "\x1b[A";

// `keys` as the log names them.
std::string Named(const std::string& keys) {
  if (keys == kDown) return "Down";
  if (keys == kUp) return "Up";
  std::string name;
  for (char c : keys)
    name += c == '\r' ? std::string(" Enter") : std::string(1, c);
  return name;
}

// Text of frame `i`, or a note that it never came.
std::string TextAt(const PrivateBrltty& brltty, int i) {
  return i < 0 ? std::string("(never shown)") : brltty.At(i).text;
}

class BrailleProgramTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args) {
    args.push_back("--braille=on");
    args.push_back("--no-sound");
    program = std::make_unique<ProgramInPty>(
        args,
        std::vector<std::pair<std::string, std::string>>{
            {"BRLAPI_HOST", brltty.Host()}, {"BRLAPI_AUTH", brltty.Auth()}});
  }
  // Waits (at most 10 s) for a frame from `from` on whose text starts with
  // `prefix`, reading the program's output meanwhile (it would stop once
  // the terminal's buffer is full); its index, or -1.
  int See(const std::string& prefix, size_t from = 0) {
    int i = -1;
    test::Eventually([&] {
      if (program) program->Output();
      i = brltty.Find(prefix, from);
      return i >= 0;
    });
    return i;
  }
  // Types `keys` and waits for a frame after it that starts with `prefix`;
  // its index. Prints the time from the key to that frame.
  int TypeAndSee(const std::string& keys, const std::string& prefix) {
    const size_t from = brltty.FrameCount();
    const auto sent = std::chrono::steady_clock::now();
    program->Type(keys);
    const int i = See(prefix, from);
    if (i >= 0) {
      const auto ms =
          std::chrono::duration<double, std::milli>(brltty.At(i).at - sent)
              .count();
      std::printf("[ braille ] %-14s -> \"%s\" after %.1f ms\n",
                  Named(keys).c_str(), brltty.At(i).text.c_str(), ms);
    }
    return i;
  }

  PrivateBrltty brltty;
  std::unique_ptr<ProgramInPty> program;
};

TEST_F(BrailleProgramTest, TitleMenuAndADrillLineOnTheDisplay) {
  REQUIRE_BRLTTY(brltty);
  Start({});
  int i = See("Keyquill Student Program");
  ASSERT_GE(i, 0) << "the title never reached the display";
  std::printf("[ braille ] title: \"%s\"\n", TextAt(brltty, i).c_str());
  // Said one after another on the screen, the title's announcements are
  // joined, not replaced: the last is reached by panning.
  // Once they are all there (no new frame for a second), panning on.
  for (size_t seen = 0; seen != brltty.FrameCount();) {
    seen = brltty.FrameCount();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    program->Output();
  }
  bool last = false;
  for (int pan = 0; pan < 8 && !last; ++pan) {
    const size_t before = brltty.FrameCount();
    brltty.Press("FWinRt");
    See("", before);
    last = brltty.At(brltty.FrameCount() - 1).text.find("Press Enter to") !=
           std::string::npos;
  }
  EXPECT_TRUE(last) << "the title's prompt was not reached by panning";
  ASSERT_GE(TypeAndSee("\r", "This program is a demonstration"), 0);
  ASSERT_GE(TypeAndSee("\r", "Type your name"), 0);
  // A new menu shows its highlighted item first.
  ASSERT_GE(TypeAndSee("ann\r", "Work with Keyboard Drills on the Disk"), 0);
  // A move in the menu shows the item moved to, alone.
  ASSERT_GE(TypeAndSee(kDown, "Make Up Your Own Keyboard Drill"), 0);
  ASSERT_GE(TypeAndSee(kUp, "Work with Keyboard Drills on the Disk"), 0);
  // The chooser, new: its highlighted lesson first.
  ASSERT_GE(TypeAndSee("\r", "ASDF : Home keys for the left hand."), 0);

  // The lesson's instructions are longer than the display: the panning
  // keys move through them a piece at a time, breaking at a blank.
  i = TypeAndSee("\r", "Home keys for the left hand.");
  ASSERT_GE(i, 0);
  const std::string first = brltty.At(i).text;
  size_t from = brltty.FrameCount();
  brltty.Press("FWinRt");
  ASSERT_GE(See("", from), 0);
  int next = static_cast<int>(brltty.FrameCount()) - 1;
  const std::string second = TextAt(brltty, next);
  std::printf("[ braille ] panned on: \"%s\"\n", second.c_str());
  EXPECT_NE(second, first);
  EXPECT_FALSE(second.empty());
  EXPECT_NE(second[0], ' ');
  from = brltty.FrameCount();
  brltty.Press("FWinLt");
  EXPECT_GE(See(first, from), 0) << "panning back failed";

  // The drill's opening: its first word spelled, as it is spoken.
  ASSERT_GE(TypeAndSee("\r", "a s d f space"), 0);
  // A wrong key: the cue's word at once, then the rest of the word.
  i = TypeAndSee("x", "wrong");
  ASSERT_GE(i, 0);
  EXPECT_EQ(brltty.At(i).text, "wrong");
  i = See("wrong a s d f space", i);
  EXPECT_GE(i, 0) << "the rest of the word did not follow the cue word";
  std::printf("[ braille ] wrong key: \"%s\"\n", TextAt(brltty, i).c_str());
  // The cue's word stays for its time; a right key after it: the model
  // from the next character, that one with dots 7 and 8 under it and no
  // other cell with them.
  std::this_thread::sleep_for(
      std::chrono::milliseconds(BrailleView::kCueDwellMs + 100));
  i = TypeAndSee("a", "sdf asdf");
  ASSERT_GE(i, 0);
  const PrivateBrltty::Frame model = brltty.At(i);
  ASSERT_EQ(model.cells.size(), static_cast<size_t>(PrivateBrltty::kCells));
  EXPECT_NE(model.cells[0].find("78"), std::string::npos) << model.cells[0];
  for (size_t c = 1; c < model.cells.size(); ++c)
    EXPECT_EQ(model.cells[c].find('8'), std::string::npos) << "cell " << c;
  ASSERT_GE(TypeAndSee("s", "df asdf"), 0);

  // Killed outright, the program's connection closes with it, and BRLTTY
  // shows its own screen again at its next update (here: a display key).
  // On a busy machine BRLTTY may notice the closed connection a moment
  // after the kill, and a key pressed before then is lost with it: press
  // again until the display shows BRLTTY's own screen.
  program->Kill();
  bool back = false;
  for (int attempt = 0; attempt < 10 && !back; ++attempt) {
    from = brltty.FrameCount();
    brltty.Press("LnDn");
    back = test::Eventually(
        [&] { return brltty.Find("no screen", from) >= 0; }, 2);
  }
  EXPECT_TRUE(back) << "BRLTTY did not take the display back";
}

TEST_F(BrailleProgramTest, LearnTheKeyboardShowsEachKeysName) {
  REQUIRE_BRLTTY(brltty);
  Start({"/NT"});
  ASSERT_GE(See("This program is a demonstration"), 0);
  ASSERT_GE(TypeAndSee("\r", "Type your name"), 0);
  ASSERT_GE(TypeAndSee("ann\r", "Work with Keyboard Drills"), 0);
  for (const char* item : {"Make Up", "Play Davoz", "Do Open", "Learn the"})
    ASSERT_GE(TypeAndSee(kDown, item), 0);
  ASSERT_GE(TypeAndSee("\r", "Press any combination of keys"), 0);
  int i = TypeAndSee("j", "j");
  ASSERT_GE(i, 0);
  EXPECT_EQ(brltty.At(i).text, "j");
  i = TypeAndSee(kUp, "Up Arrow");
  ASSERT_GE(i, 0);
  EXPECT_EQ(brltty.At(i).text, "Up Arrow");
}

TEST_F(BrailleProgramTest, ARestartedBrlttyGetsTheDisplayBack) {
  REQUIRE_BRLTTY(brltty);
  Start({"/NT"});
  ASSERT_GE(See("This program is a demonstration"), 0);
  // BRLTTY stopped and started again: within a few seconds the program
  // has the display again, showing what it showed, and goes on.
  brltty.Restart();
  ASSERT_TRUE(brltty.Ready()) << "the private BRLTTY did not start again";
  const size_t from = brltty.FrameCount();
  const int back = See("This program is a demonstration", from);
  ASSERT_GE(back, 0) << "the program did not take the display back";
  std::printf("[ braille ] back after the restart: \"%s\"\n",
              TextAt(brltty, back).c_str());
  ASSERT_GE(TypeAndSee("\r", "Type your name"), 0);
}

TEST(BrailleOutputTest, WithoutBrlttyOnSaysWhyAndAutoSaysNothing) {
  // A loopback port nobody listens on.
  const std::vector<std::pair<std::string, std::string>> nowhere{
      {"BRLAPI_HOST", "127.0.0.1:1"}, {"BRLAPI_AUTH", "none"}};
  {
    ProgramInPty program({"--braille=on", "--no-sound"}, nowhere);
    EXPECT_TRUE(program.Shows("keyquill: no braille: no BrlAPI connection"));
    EXPECT_TRUE(program.Shows("Press Enter to continue"))
        << "the program did not go on without braille";
  }
  {
    ProgramInPty program({"--no-sound"}, nowhere);
    ASSERT_TRUE(program.Shows("Press Enter to continue"));
    EXPECT_EQ(program.Output().find("no braille"), std::string::npos);
  }
  std::string why;
  setenv("BRLAPI_HOST", "127.0.0.1:1", 1);
  EXPECT_EQ(BrailleOutput::Open(why), nullptr);
  unsetenv("BRLAPI_HOST");
  EXPECT_NE(why.find("no BrlAPI connection"), std::string::npos) << why;
}

}  // namespace
}  // namespace kq
