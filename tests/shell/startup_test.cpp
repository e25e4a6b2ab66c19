/*
 * Takes the program from its command line to its exit on a headless host and checks what each way
 * in and out leaves behind: the exit code, plain output, last screen and break-check flag. Keys
 * and snapshots are queued on the host first, RunScenario then plays them, and the results are
 * read from the host and from the program's globals. Those globals outlive a run, so the last two
 * tests make two runs in one process to show that the second starts afresh. The parameter and
 * scheme tests skip the run and call the start-up functions directly after SetCommandLine.
 */
#include <gtest/gtest.h>

#include "screen/sound_cues.h"
#include "shell/color_scheme_choice.h"
#include "shell/program.h"
#include "state/presentation.h"
#include "state/student.h"
#include "support/test_machine.h"

namespace kq {
namespace {

using test::TextAt;

TEST(StartupTest, UsageTextAloneEndsTheRun) {
  HeadlessHost host;
  // The help option wins although other options stand on both sides of it, and neither a screen
  // nor a spoken word is produced.
  EXPECT_EQ(test::RunScenario(host, {"/nt", "/?", "/MONO"}), 0);
  EXPECT_EQ(host.plainOutput,
            "\n\n\nKEYQUILL [options]\n\n"
            "/NT              run KEYQUILL without title screen.\n"
            "/COLOR or /CO80  use colors for color monitor.\n"
            "/MONO or /BW80   use colors for monochrome monitor.\n"
            "/LCD or /LAPTOP  use color for LCD monitor.\n"
            "/?               this help screen.\n"
            "\n");
  EXPECT_EQ(host.presents, 0);
  EXPECT_TRUE(host.heard.empty());
  EXPECT_TRUE(host.breakCheck);
}

TEST(StartupTest, FindParameterMatchesWholeParametersInAnyCase) {
  // Positions count from 1 and 0 means absent. /NTX comes first on purpose: a prefix match would
  // find /NT at 1 instead of 2.
  SetCommandLine({"/NTX", "/nt", "/Color", "/COLOUR"});
  EXPECT_EQ(FindParameter("/NT"), 2);
  EXPECT_EQ(FindParameter("/COLOR"), 3);
  EXPECT_EQ(FindParameter("/NTX"), 1);
  EXPECT_EQ(FindParameter("/CO80"), 0);
  EXPECT_EQ(FindParameter("/N"), 0);
  SetCommandLine({});
  EXPECT_EQ(FindParameter("/NT"), 0);
}

struct SchemeCase {
  std::vector<std::string> params;
  DisplayKind display;
  uint8_t mode;
};

TEST(StartupTest, DisplayOptionsAndDisplayChooseTheScheme) {
  // A display option outranks the detected display, and among options the order typed does not
  // matter: LCD beats mono, and mono beats colour. /COLOUR is no option, so in the last row the
  // monochrome display decides.
  const SchemeCase cases[] = {
      {{}, DisplayKind::Colour, kColourMode},
      {{}, DisplayKind::Monochrome, kMonochromeMode},
      {{"/COLOR", "/MONO"}, DisplayKind::Colour, kMonochromeMode},
      {{"/MONO", "/LCD"}, DisplayKind::Colour, kLcdMode},
      {{"/LAPTOP", "/BW80"}, DisplayKind::Colour, kLcdMode},
      {{"/color"}, DisplayKind::Monochrome, kColourMode},
      {{"/CO80"}, DisplayKind::Unsupported, kColourMode},
      {{"/COLOUR"}, DisplayKind::Monochrome, kMonochromeMode},
  };
  for (const SchemeCase& c : cases) {
    test::TestMachine machine;
    machine.host.display = c.display;
    SetCommandLine(c.params);
    // An attribute unlike the usual 07, put in the top left cell before the call, shows that
    // StartAttribute is taken from the screen as it was found.
    kit::Video().At(1, 1).attr = 0x4E;
    SelectColorScheme();
    std::string label = c.params.empty() ? "(none)" : c.params.front();
    EXPECT_EQ(DisplayMode, c.mode) << label;
    EXPECT_EQ(ColorScheme.TitleAttr, SchemeForMode(c.mode).TitleAttr) << label;
    EXPECT_EQ(ColorScheme.ScreenBackground,
              SchemeForMode(c.mode).ScreenBackground)
        << label;
    EXPECT_EQ(StartAttribute, 0x4E) << label;
  }
}

TEST(StartupTest, UnsupportedDisplayEndsWithCodeOne) {
  HeadlessHost host;
  // /NT says nothing about colours, so the display alone decides here; with /CO80 the same display
  // is accepted, as the scheme cases show.
  host.display = DisplayKind::Unsupported;
  host.breakCheck = true;
  EXPECT_EQ(test::RunScenario(host, {"/NT"}), 1);
  EXPECT_EQ(host.plainOutput, "Change display mode to CO80, BW80 or Mono\n");
  EXPECT_EQ(host.presents, 0);
  EXPECT_TRUE(host.breakCheck);  // nothing of the machine was changed
}

// Every cell of the screen blank in `attr`.
bool ClearedIn(const VideoState& v, uint8_t attr) {
  // Columns and rows count from 1. Character and attribute are compared together, so a blank left
  // in another colour fails too.
  for (int row = 1; row <= kScreenRows; ++row)
    for (int col = 1; col <= kScreenCols; ++col)
      if (v.At(col, row) != Cell{' ', attr}) return false;
  return true;
}

TEST(StartupTest, NoTitleOptionInAnyCaseStillShowsTheNotice) {
  for (std::string option : {"/NT", "/nt", "/Nt"}) {
    HeadlessHost host;
    // The snapshot is queued ahead of Esc because leaving clears the screen, and the notice could
    // not be read afterwards.
    host.Snapshot("first", 50).Press("Esc");
    EXPECT_EQ(test::RunScenario(host, {option}), 0) << option;
    const VideoState& first = host.SnapshotAt("first");
    EXPECT_EQ(TextAt(first, 2, 23, 36), " Press Enter to begin or ESC to exit")
        << option;
    EXPECT_TRUE(ClearedIn(host.Screen(), 0x07)) << option;
  }
}

TEST(StartupTest, EscapeAtNameEntryClearsInStartColours) {
  HeadlessHost host;
  // Enter passes the notice and Esc then cancels the name entry, which ends the whole run with
  // code 0.
  host.Press("Enter").Snapshot("name entry").Press("Esc");
  EXPECT_EQ(test::RunScenario(host, {"/NT"}), 0);
  EXPECT_NE(
      host.RowText(host.SnapshotAt("name entry"), 10).find("Student name"),
      std::string::npos);
  EXPECT_TRUE(ClearedIn(host.Screen(), 0x07));
  EXPECT_EQ(host.endClears, 1);  // the host shows it in its own colours
  EXPECT_TRUE(host.breakCheck);
}

// For a reader that echoes a key only when its character appears at the
// cursor, the name field shows the letters as typed; the name is kept in
// capitals either way.
TEST(StartupTest, TheNameFieldShowsCapitalsOrTheLettersAsTyped) {
  for (const bool asTyped : {false, true}) {
    test::TestMachine machine;
    HeadlessHost& host = machine.host;
    // No key to leave by follows the name, so the script runs out inside the program and the run
    // gives -1, not an exit code.
    host.Press("Enter").Type("ann").Snapshot("typed").Press("Enter");
    EXPECT_EQ(test::RunScenario(host, {"/NT"}, {.nameShownAsTyped = asTyped}),
              -1);
    EXPECT_NE(host.RowText(host.SnapshotAt("typed"), 10)
                  .find(asTyped ? "Student name : ann" : "Student name : ANN"),
              std::string::npos)
        << host.RowText(host.SnapshotAt("typed"), 10);
    EXPECT_EQ(StudentName, "ANN");
  }
}

// Rows 1-23 keep the ordering screen; rows 24-25 are a blank strip in 07
// with the cursor at its start.
void ExpectOrderingLeftOnScreen(const HeadlessHost& host) {
  const VideoState& v = host.Screen();
  EXPECT_EQ(TextAt(v, 2, 3, 9), " To Order");
  EXPECT_EQ(TextAt(v, 2, 21, 22), " Press any key to exit");
  // The parentheses round the Cell are needed: the preprocessor would otherwise split the macro's
  // arguments at the comma inside the braces.
  for (int row = 24; row <= 25; ++row)
    for (int col = 1; col <= kScreenCols; ++col)
      EXPECT_EQ(v.At(col, row), (Cell{' ', 0x07})) << col << "," << row;
  EXPECT_EQ(v.cursorCol, 1);
  EXPECT_EQ(v.cursorRow, 24);
}

TEST(StartupTest, QuitAndAltXLeaveTheOrderingScreen) {
  for (bool quitItem : {true, false}) {
    HeadlessHost host;
    // Set to false beforehand, so that a run which simply left the flag on at its end would be
    // caught.
    host.breakCheck = false;
    host.Press("Enter").Type("ann").Press("Enter");
    if (quitItem)
      host.Press("End").Press("Enter");
    else
      host.Press("Alt+X");
    host.Snapshot("ordering").Press("Esc");
    EXPECT_EQ(test::RunScenario(host, {"/NT"}), 0) << quitItem;
    ExpectOrderingLeftOnScreen(host);
    EXPECT_EQ(host.endClears, 0);   // the program's own colours stay
    EXPECT_FALSE(host.breakCheck);  // back to what it was at the start
  }
}

TEST(StartupTest, EveryRunStartsFromTheDefaults) {
  HeadlessHost first;
  first.Press("Ctrl+S").Press("Ctrl+V").Press("Esc");
  EXPECT_EQ(test::RunScenario(first, {"/NT"}), 0);
  // These make sure the first run really changed both switches; without that, finding the defaults
  // after the second would prove nothing.
  ASSERT_FALSE(SoundCuesOn);
  ASSERT_TRUE(SpeechLineOff);
  HeadlessHost second;
  // Even a run that only prints the help puts the defaults back.
  EXPECT_EQ(test::RunScenario(second, {"/?"}), 0);
  EXPECT_TRUE(SoundCuesOn);
  EXPECT_FALSE(SpeechLineOff);
  EXPECT_EQ(StudentSettings.GoalWpm, 12);
}

// What one run leaves behind in any layer (the menu's highlighted item, the
// chooser's lesson, the key statistics, the typing engine's mode) must not
// reach the next: the same keys give the same screen, words and tones.
TEST(StartupTest, ASecondRunOfTheSameKeysGoesAsTheFirst) {
  auto script = [](HeadlessHost& host) {
    constexpr int64_t kShown = 500;
    host.Press("Enter").Type("ann").Press("Enter");
    host.Press("Down", kShown).Press("Down").Press("Enter", kShown);
    host.Press("Esc", kShown);  // the game's high-five table
    host.Press("Up", kShown).Press("Up").Press("Enter", kShown);
    host.Press("Enter", kShown).Press("Enter", kShown);  // ASDF, instructions
    host.Type("asx", 300).Press("Esc", kShown).Press("Esc", kShown);
    host.Press("Esc", kShown);  // to the menu
    host.Press("End", kShown).Press("Enter", kShown).Press("Esc", kShown);
  };
  // Only the words are kept, so a difference in a write's other fields does not count.
  auto heardTexts = [](const HeadlessHost& host) {
    std::vector<std::string> texts;
    for (const HeardWrite& w : host.heard) texts.push_back(w.text);
    return texts;
  };
  HeadlessHost first;
  script(first);
  ASSERT_EQ(test::RunScenario(first, {"/NT"}), 0);
  // Nothing is reset by hand between the runs. The host is new and the keys are the same, so a
  // difference points to state kept outside the host.
  HeadlessHost second;
  script(second);
  ASSERT_EQ(test::RunScenario(second, {"/NT"}), 0);
  EXPECT_EQ(heardTexts(second), heardTexts(first));
  EXPECT_EQ(second.HighlightTexts(), first.HighlightTexts());
  // The counts must agree before the loop, which indexes the second run's tones by the first run's
  // count.
  ASSERT_EQ(second.tones.size(), first.tones.size());
  for (size_t i = 0; i < first.tones.size(); ++i)
    EXPECT_EQ(second.tones[i].hz, first.tones[i].hz) << i;
  for (int row = 1; row <= kScreenRows; ++row)
    EXPECT_EQ(second.RowText(row), first.RowText(row)) << row;
}

}  // namespace
}  // namespace kq
