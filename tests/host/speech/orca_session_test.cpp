// Telling whether Orca reads this program's terminal: the processes of a
// made-up /proc, and the session rules.
#include "host/speech/orca_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace kq {
namespace {

namespace fs = std::filesystem;

// Ends each field with a zero byte, the last one too, as /proc lays out cmdline and environ: {"a",
// "b"} gives four bytes.
std::string Nul(std::initializer_list<std::string_view> fields) {
  std::string s;
  for (std::string_view f : fields) {
    s += f;
    s += '\0';
  }
  return s;
}

// Filled by position: bus address, X11 display, Wayland display. The tables below rely on the same
// order.
const DesktopSession kOurs = {"unix:path=/run/user/1000/bus", ":0", ""};

// One display in common is enough when the other kind is unset on one side, but two different
// Wayland names rule the session out even where both have :0.
TEST(OrcaSessionTest, SameSessionNeedsTheSameDisplayAndNoOtherBus) {
  const struct {
    DesktopSession theirs;
    DesktopSession ours;
    bool same;
  } cases[] = {
      {kOurs, kOurs, true},
      {{"", ":0", ""}, kOurs, true},  // no bus named: the display decides
      {{"unix:path=/run/user/1000/other-bus", ":0", ""}, kOurs, false},
      {{kOurs.dbusAddress, ":1", ""}, kOurs, false},
      {{kOurs.dbusAddress, "", "wayland-0"}, kOurs, false},
      {{kOurs.dbusAddress, ":0", "wayland-0"},
       {kOurs.dbusAddress, "", "wayland-0"},
       true},
      {{kOurs.dbusAddress, ":0", "wayland-0"},
       {kOurs.dbusAddress, ":0", "wayland-1"},
       false},
      // No display of ours (a virtual console, ssh): no desktop session.
      {kOurs, {kOurs.dbusAddress, "", ""}, false},
      {{"", "", ""}, {"", "", ""}, false},
  };
  // The rows list their session first, while the function takes ours first, so the arguments are
  // swapped here.
  for (const auto& c : cases)
    EXPECT_EQ(SameDesktopSession(c.ours, c.theirs), c.same)
        << c.theirs.dbusAddress << " " << c.theirs.x11Display << " "
        << c.theirs.waylandDisplay << " / " << c.ours.x11Display << " "
        << c.ours.waylandDisplay;
}

TEST(OrcaSessionTest, OrcaByItsNameOrAsThePythonScriptItIs) {
  EXPECT_TRUE(IsOrcaProcess("orca\n", Nul({"/usr/bin/python3", "x"})));
  // Here the process name is only the interpreter's, so the match has to come from the file name
  // of the script in the second field.
  EXPECT_TRUE(IsOrcaProcess("python3\n",
                            Nul({"/usr/bin/python3", "/usr/bin/orca", "-r"})));
  EXPECT_TRUE(IsOrcaProcess("", Nul({"/usr/local/bin/orca"})));
  // The whole name must match; beginning with "orca" is not enough.
  EXPECT_FALSE(IsOrcaProcess("orcad\n", Nul({"/usr/bin/orcad"})));
  EXPECT_FALSE(
      IsOrcaProcess("python3\n", Nul({"/usr/bin/python3", "/home/a/orca.py"})));
  // An editor with a file called orca open is not Orca, although its second field matches.
  EXPECT_FALSE(IsOrcaProcess("vim\n", Nul({"vim", "orca"})));
}

TEST(OrcaSessionTest, DesktopSessionReadFromAnEnvironFile) {
  // The bus address holds a second '=', so a field splits at its first one only; a field without
  // any is passed over.
  const DesktopSession s = DesktopSessionFromEnviron(
      Nul({"HOME=/h", "DISPLAY=:3", "DBUS_SESSION_BUS_ADDRESS=unix:path=/b=1",
           "WAYLAND_DISPLAY=wayland-0", "NOEQUALS"}));
  EXPECT_EQ(s.x11Display, ":3");
  EXPECT_EQ(s.dbusAddress, "unix:path=/b=1");
  EXPECT_EQ(s.waylandDisplay, "wayland-0");
  // The last field counts even with no zero byte after it.
  EXPECT_EQ(DesktopSessionFromEnviron("DISPLAY=:4").x11Display, ":4");
}

class OrcaSessionProcTest : public ::testing::Test {
 protected:
  // The process id keeps runs at the same time apart, and the removal clears what an earlier run
  // with that id left. "self" is an entry that is no process number, as in the real /proc.
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("orca-session-test-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "self");
  }
  void TearDown() override { fs::remove_all(root); }
  // Each temporary stream closes at the end of its statement, so the files are complete before a
  // test reads them.
  void Process(const std::string& pid, std::string_view comm,
               const std::string& cmdline, const std::string& environ) {
    const fs::path dir = root / pid;
    fs::create_directories(dir);
    std::ofstream(dir / "comm") << comm << '\n';
    std::ofstream(dir / "cmdline", std::ios::binary) << cmdline;
    std::ofstream(dir / "environ", std::ios::binary) << environ;
  }
  fs::path root;
};

TEST_F(OrcaSessionProcTest, AnOrcaOfThisUserInThisSessionIsFound) {
  const std::string ourEnv = Nul(
      {"DISPLAY=:0", "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus"});
  Process("12", "bash", Nul({"bash"}), ourEnv);
  // Names no bus, so display :1 against our :0 is what excludes this Orca.
  Process("40", "orca", Nul({"/usr/bin/python3", "/usr/bin/orca"}),
          Nul({"DISPLAY=:1"}));
  EXPECT_FALSE(OrcaReadsSession(root, getuid(), kOurs));
  Process("41", "orca", Nul({"/usr/bin/python3", "/usr/bin/orca"}), ourEnv);
  EXPECT_TRUE(OrcaReadsSession(root, getuid(), kOurs));
  // Another user's Orca (the folders here are this user's) does not count.
  EXPECT_FALSE(OrcaReadsSession(root, getuid() + 1, kOurs));
  // Nor does it for a program with no display of its own.
  EXPECT_FALSE(OrcaReadsSession(root, getuid(), {kOurs.dbusAddress, "", ""}));
  // A folder that cannot be listed gives false, not an exception.
  EXPECT_FALSE(OrcaReadsSession(root / "missing", getuid(), kOurs));
}

}  // namespace
}  // namespace kq
