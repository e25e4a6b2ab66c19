/*
 * Checks how a list of command-line words becomes either a LinuxOptions value or an OptionsExit
 * with a text and an exit code. Parse hands the words to the parser with one fixed set of
 * defaults, and the tests ask which of the two alternatives came back before they read it. Most
 * tests are tables of rows, and Joined labels a failing row with its words. Accepted rows compare
 * settings and the words left for the tutor. Refusals compare exact messages, while help and
 * version also arrive as an OptionsExit but with code 0.
 */
#include "options/linux_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "shell/program.h"

namespace kq {
namespace {

// The pause of 10 and the delay of 25 are repeated in the Accepted rows and in the help test,
// which looks for "default 10" and "default 25". Changing a number here means changing it there
// too.
OptionsContext Context() {
  OptionsContext context;
  context.tutorUsage = UsageLines();
  context.speechPauseMs = 10;
  context.escapeDelayMs = 25;
  return context;
}

// The list holds no program name, so its first element is already an option or a tutor's word.
// Each call builds a new context, and nothing carries over from one row to the next.
std::variant<LinuxOptions, OptionsExit> Parse(
    const std::vector<std::string>& args) {
  return ParseLinuxOptions(args, Context());
}

// The brackets keep empty words and leading spaces visible in a failure: "--escape-delay" followed
// by an empty word prints as [--escape-delay][].
std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += "[" + arg + "]";
  return text;
}

// Rows fill these fields by position and state all the results, including the ones their words
// should leave at the default. A field added in the middle would shift the values of every row.
struct Accepted {
  std::vector<std::string> args;
  bool sound;
  SpeechChoice speech;
  int speechPauseMs;
  int escapeDelayMs;
  // What remains in typed order once the options, their values and the first "--" are taken out.
  std::vector<std::string> tutorParams;
};

TEST(LinuxOptionsTest, ValuesInBothFormsAndTheTutorsWordsInOrder) {
  using enum SpeechChoice;
  // When an option is repeated the last one wins, so screen followed by fenrir gives Fenrir. The
  // limits themselves are accepted: 0 and 1000 for the pause, 0 and 5000 for the delay. Leading
  // zeros do no harm, as 007 reads as 7, and a lone "-" is a word for the tutor.
  const Accepted cases[] = {
      {{}, true, Auto, 10, 25, {}},
      {{"--no-sound"}, false, Auto, 10, 25, {}},
      {{"--speech=auto"}, true, Auto, 10, 25, {}},
      {{"--speech=screen"}, true, Screen, 10, 25, {}},
      {{"--speech", "fenrir"}, true, Fenrir, 10, 25, {}},
      {{"--speech", "speechd"}, true, Speechd, 10, 25, {}},
      {{"--speech=screen", "--speech", "fenrir"}, true, Fenrir, 10, 25, {}},
      {{"--speech-pause=0"}, true, Auto, 0, 25, {}},
      {{"--speech-pause", "1000"}, true, Auto, 1000, 25, {}},
      {{"--escape-delay=0"}, true, Auto, 10, 0, {}},
      {{"--escape-delay", "150"}, true, Auto, 10, 150, {}},
      {{"--escape-delay=5000"}, true, Auto, 10, 5000, {}},
      {{"--escape-delay=007"}, true, Auto, 10, 7, {}},
      // A long option may be shortened while no other starts the same.
      {{"--esc", "150", "--no"}, false, Auto, 10, 150, {}},
      {{"/NT", "--no-sound", "/mono", "extra", "--speech", "screen", "/LCD"},
       false,
       Screen,
       10,
       25,
       {"/NT", "/mono", "extra", "/LCD"}},
      // After "--" every word is the tutor's, options or not.
      {{"/NT", "--", "--help", "/CO80", "--xyz"},
       true,
       Auto,
       10,
       25,
       {"/NT", "--help", "/CO80", "--xyz"}},
      {{"-", "/BW80"}, true, Auto, 10, 25, {"-", "/BW80"}},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    auto parsed = Parse(c.args);
    // The streamed text is evaluated only when the assertion fails. On success the variant holds
    // LinuxOptions, and std::get<OptionsExit> would throw.
    ASSERT_TRUE(std::holds_alternative<LinuxOptions>(parsed))
        << std::get<OptionsExit>(parsed).text;
    const LinuxOptions& options = std::get<LinuxOptions>(parsed);
    EXPECT_EQ(options.sound, c.sound);
    EXPECT_EQ(options.speech, c.speech);
    EXPECT_EQ(options.speechPauseMs, c.speechPauseMs);
    EXPECT_EQ(options.escapeDelayMs, c.escapeDelayMs);
    EXPECT_EQ(options.tutorParams, c.tutorParams);
  }
}

TEST(LinuxOptionsTest, BrailleIsAutoOnOrOff) {
  using enum BrailleChoice;
  // The fourth row shows that the last value wins even with another option in between, and that an
  // explicit auto can take back an earlier off.
  const std::pair<std::vector<std::string>, BrailleChoice> cases[] = {
      {{}, Auto},
      {{"--braille=on"}, On},
      {{"--braille", "off"}, Off},
      {{"--braille=off", "--speech=screen", "--braille=auto"}, Auto},
      {{"--br", "on"}, On},
  };
  for (const auto& [args, choice] : cases) {
    SCOPED_TRACE(Joined(args));
    auto parsed = Parse(args);
    ASSERT_TRUE(std::holds_alternative<LinuxOptions>(parsed));
    EXPECT_EQ(std::get<LinuxOptions>(parsed).braille, choice);
  }
  // A missing value and a wrong one get different messages, and only the second quotes what was
  // typed. The temporary vector lives until the loop ends, so the bound references stay valid.
  for (const auto& [args, message] :
       std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--braille"}, "--braille needs a value: auto, on or off"},
           {{"--braille=yes"}, "--braille takes auto, on or off, not 'yes'"}}) {
    auto parsed = Parse(args);
    ASSERT_TRUE(std::holds_alternative<OptionsExit>(parsed));
    EXPECT_EQ(std::get<OptionsExit>(parsed).text,
              "keyquill: " + message + "\n");
  }
}

// GNU getopt stops at the first word that is not an option when this variable is set. Under that
// rule "/NT" would end the reading and --no-sound would reach the tutor as a word, which the
// expectations here exclude.
TEST(LinuxOptionsTest, PosixlyCorrectNeitherStopsTheOptionsNorReordersWords) {
  setenv("POSIXLY_CORRECT", "1", 1);
  auto parsed =
      Parse({"/NT", "--no-sound", "word", "--escape-delay", "40", "/COLOR"});
  // The variable is removed before the first ASSERT, because a failed ASSERT returns from the test
  // at once and would leave it set for later tests in the process.
  unsetenv("POSIXLY_CORRECT");
  ASSERT_TRUE(std::holds_alternative<LinuxOptions>(parsed));
  const LinuxOptions& options = std::get<LinuxOptions>(parsed);
  EXPECT_FALSE(options.sound);
  EXPECT_EQ(options.escapeDelayMs, 40);
  EXPECT_EQ(options.tutorParams,
            (std::vector<std::string>{"/NT", "word", "/COLOR"}));
}

// The message is stored without the "keyquill: " in front and the newline behind, which the loop
// adds.
struct Refused {
  std::vector<std::string> args;
  std::string message;
};

TEST(LinuxOptionsTest, AWrongOptionEndsWithOneLineNamingItAndCode64) {
  const std::string speech = "auto, screen, fenrir, speechd or orca";
  const std::string pause = "0 to 1000 milliseconds";
  const std::string delay = "0 to 5000 milliseconds";
  const std::string lists = " (keyquill --help lists the options)";
  // An option that needs a value takes the next word whatever it looks like, so "/NT" and "-1" are
  // refused as values. An empty value counts as a missing one. Numbers must be plain digits, which
  // rules out "1e3" and " 15", and names are case-sensitive. An unknown option is named without
  // its value, and "-xh" is named by its first letter, so the h is not reached.
  const Refused cases[] = {
      {{"--speech"}, "--speech needs a value: " + speech},
      {{"--speech="}, "--speech needs a value: " + speech},
      {{"--speech", "loud"}, "--speech takes " + speech + ", not 'loud'"},
      {{"--speech=Fenrir"}, "--speech takes " + speech + ", not 'Fenrir'"},
      {{"--speech", "/NT"}, "--speech takes " + speech + ", not '/NT'"},
      {{"--speech-pause"}, "--speech-pause needs a value: " + pause},
      {{"--speech-pause="}, "--speech-pause needs a value: " + pause},
      {{"--speech-pause=1001"},
       "--speech-pause takes " + pause + ", not '1001'"},
      {{"--speech-pause", "-1"},
       "--speech-pause takes " + pause + ", not '-1'"},
      {{"--speech-pause=ten"}, "--speech-pause takes " + pause + ", not 'ten'"},
      {{"/NT", "--escape-delay"}, "--escape-delay needs a value: " + delay},
      {{"--escape-delay", ""}, "--escape-delay needs a value: " + delay},
      {{"--escape-delay=5001"},
       "--escape-delay takes " + delay + ", not '5001'"},
      {{"--escape-delay", "99999999"},
       "--escape-delay takes " + delay + ", not '99999999'"},
      {{"--escape-delay", "1e3"},
       "--escape-delay takes " + delay + ", not '1e3'"},
      {{"--escape-delay= 15"}, "--escape-delay takes " + delay + ", not ' 15'"},
      {{"--no-sound=yes"}, "--no-sound takes no value"},
      {{"--version=2"}, "--version takes no value"},
      {{"--xyz"}, "unknown option '--xyz'" + lists},
      {{"/NT", "--xyz=1"}, "unknown option '--xyz'" + lists},
      {{"--spe"}, "'--spe' could be --speech or --speech-pause"},
      {{"-x"}, "unknown option '-x'" + lists},
      {{"--no-sound", "-xh"}, "unknown option '-x'" + lists},
      {{"--max-sessions=0"},
       "--max-sessions takes 1 to 4096 sessions, not '0'"},
      {{"--max-sessions", "4097"},
       "--max-sessions takes 1 to 4096 sessions, not '4097'"},
      {{"--idle-minutes=1"},
       "--idle-minutes takes 0 (never) or 2 to 1440 minutes, not '1'"},
      {{"--idle-minutes=1441"},
       "--idle-minutes takes 0 (never) or 2 to 1440 minutes, not '1441'"},
      {{"--key-file="}, "--key-file needs a value: the path of a file"},
      {{"--allow-host="}, "--allow-host needs a value: a host name or an address"},
      // The first option that ends the reading wins.
      {{"--escape-delay", "abc", "--help"},
       "--escape-delay takes " + delay + ", not 'abc'"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    auto parsed = Parse(c.args);
    ASSERT_TRUE(std::holds_alternative<OptionsExit>(parsed));
    const OptionsExit& exit = std::get<OptionsExit>(parsed);
    EXPECT_EQ(exit.code, 64);
    EXPECT_EQ(exit.text, "keyquill: " + c.message + "\n");
  }
}

// Orca's profile has a pause of its own, which only a pause given on the
// command line overrides.
TEST(LinuxOptionsTest, OrcaStillAndWhetherAPauseWasGiven) {
  const struct {
    std::vector<std::string> args;
    SpeechChoice speech;
    // The last row gives a pause of 10, the same number as the default. The value alone could not
    // show that it was typed, so the flag has to.
    bool still, pauseGiven;
  } cases[] = {
      {{"--speech=orca"}, SpeechChoice::Orca, false, false},
      {{"--still"}, SpeechChoice::Auto, true, false},
      {{"--speech", "orca", "--speech-pause=10", "--sti"},
       SpeechChoice::Orca,
       true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(std::holds_alternative<LinuxOptions>(parsed));
    const LinuxOptions& options = std::get<LinuxOptions>(parsed);
    EXPECT_EQ(options.speech, c.speech);
    EXPECT_EQ(options.still, c.still);
    EXPECT_EQ(options.speechPauseGiven, c.pauseGiven);
  }
  // A switch refuses a value joined with an equals sign, even a yes that agrees with it.
  const auto wrong = Parse({"--still=yes"});
  ASSERT_TRUE(std::holds_alternative<OptionsExit>(wrong));
  EXPECT_EQ(std::get<OptionsExit>(wrong).text,
            "keyquill: --still takes no value\n");
}

// The address is optional, so the parser must decide whether the next word belongs to --serve. In
// these rows a word that begins with "/" or "-" does not, and an empty address with serve set
// means that none was given. After "--" even a well-formed address goes to the tutor.
TEST(LinuxOptionsTest, ServeTakesItsAddressAfterEqualsOrAsTheNextWord) {
  const struct {
    std::vector<std::string> args;
    bool serve;
    std::string address;
    std::vector<std::string> tutorParams;
  } cases[] = {
      {{}, false, "", {}},
      {{"--serve"}, true, "", {}},
      {{"--serve=127.0.0.1:0", "/NT"}, true, "127.0.0.1:0", {"/NT"}},
      {{"--serve", "127.0.0.1:18874"}, true, "127.0.0.1:18874", {}},
      {{"--serve", "[::1]:80", "/NT"}, true, "[::1]:80", {"/NT"}},
      // A word that is wrong as an address is still the option's, so that
      // the server says so rather than serve on the default.
      {{"--serve", "localhost"}, true, "localhost", {}},
      // An option or a tutor's word after it is not an address.
      {{"--serve", "/NT"}, true, "", {"/NT"}},
      {{"--serve", "--still"}, true, "", {}},
      {{"--serve", "--", "127.0.0.1:1"}, true, "", {"127.0.0.1:1"}},
      {{"--ser=[::1]:80"}, true, "[::1]:80", {}},
      {{"/NT", "--serve", "0.0.0.0:80", "/MONO"}, true, "0.0.0.0:80",
       {"/NT", "/MONO"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(std::holds_alternative<LinuxOptions>(parsed));
    const LinuxOptions& options = std::get<LinuxOptions>(parsed);
    EXPECT_EQ(options.serve, c.serve);
    EXPECT_EQ(options.serveAddress, c.address);
    EXPECT_EQ(options.tutorParams, c.tutorParams);
  }
}

// Context() does not set the defaults expected here, 64 sessions and 30 minutes. The second half
// gives values both after an equals sign and as separate words.
TEST(LinuxOptionsTest, TheServersLimitsKeyAndNames) {
  const auto defaults = Parse({"--serve"});
  ASSERT_TRUE(std::holds_alternative<LinuxOptions>(defaults));
  EXPECT_EQ(std::get<LinuxOptions>(defaults).maxSessions, 64);
  EXPECT_EQ(std::get<LinuxOptions>(defaults).idleMinutes, 30);
  EXPECT_EQ(std::get<LinuxOptions>(defaults).keyFile, "");
  EXPECT_FALSE(std::get<LinuxOptions>(defaults).noKey);
  const auto given = Parse(
      {"--serve=0.0.0.0:80", "--max-sessions", "300", "--idle-minutes=0",
       "--key-file=/etc/kq.key", "--allow-host=typing.school.example",
       "--trusted-proxy", "127.0.0.1", "--allow-host", "[::1]", "--without-key"});
  ASSERT_TRUE(std::holds_alternative<LinuxOptions>(given));
  const LinuxOptions& options = std::get<LinuxOptions>(given);
  EXPECT_EQ(options.maxSessions, 300);
  EXPECT_EQ(options.idleMinutes, 0);
  EXPECT_EQ(options.keyFile, "/etc/kq.key");
  EXPECT_TRUE(options.noKey);
  // Unlike --speech, this option adds to a list: both hosts are kept in typed order, although
  // --trusted-proxy stands between them.
  EXPECT_EQ(options.allowHosts,
            (std::vector<std::string>{"typing.school.example", "[::1]"}));
  EXPECT_EQ(options.trustedProxies, std::vector<std::string>{"127.0.0.1"});
  EXPECT_TRUE(options.tutorParams.empty());
}

TEST(LinuxOptionsTest, HelpIsTheTutorsUsageThenEveryLinuxOption) {
  const std::string help = HelpText(Context());
  std::string usage;
  for (const std::string& line : UsageLines()) usage += line + "\n";
  ASSERT_TRUE(help.starts_with(usage));
  // The tutor's usage is cut off first, so an option mentioned only there cannot satisfy the
  // searches below.
  const std::string linux = help.substr(usage.size());
  // The space after most names makes the search match the whole entry, with its value name, rather
  // than the start of a longer one.
  for (const char* option :
       {"-h, --help ", "/?", "--version ", "--no-sound ", "--speech=MODE ",
        "--braille=MODE ", "--speech-pause=MS ", "--still ",
        "--escape-delay=MS ", "--max-sessions=N ", "--idle-minutes=MIN ",
        "--key-file=PATH ", "--without-key ", "--allow-host=NAME ",
        "--trusted-proxy=ADDR "})
    EXPECT_NE(linux.find(option), std::string::npos) << option;
  EXPECT_NE(linux.find("auto (default), screen, fenrir, speechd or orca"),
            std::string::npos);
  EXPECT_NE(linux.find("0 to 1000, default 10\n"), std::string::npos);
  EXPECT_NE(linux.find("0 to 5000, default 25\n"), std::string::npos);
  // std::getline drops the newline, so the limit of 80 applies to the text of each line, counted
  // in bytes.
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);)
    EXPECT_LE(line.size(), 80u) << line;

  // Help ends the reading where it stands, so the unknown "--xyz" and "-x" after it raise no
  // complaint. A wrong option before it wins instead, as the last Refused row shows.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"},
                                             {"-h"},
                                             {"/?"},
                                             {"/NT", "--he", "--xyz"},
                                             {"--no-sound", "-h", "-x"}}) {
    SCOPED_TRACE(Joined(args));
    auto parsed = Parse(args);
    ASSERT_TRUE(std::holds_alternative<OptionsExit>(parsed));
    EXPECT_EQ(std::get<OptionsExit>(parsed).code, 0);
    EXPECT_EQ(std::get<OptionsExit>(parsed).text, help);
  }
}

// As with help, the unknown option after --version is not reached, and the tutor's word before it
// does not matter.
TEST(LinuxOptionsTest, VersionPrintsTheTitleAndVersion) {
  auto parsed = Parse({"/NT", "--version", "--xyz"});
  ASSERT_TRUE(std::holds_alternative<OptionsExit>(parsed));
  EXPECT_EQ(std::get<OptionsExit>(parsed).code, 0);
  // The version is joined to its neighbours as adjacent string literals, so KEYQUILL_VERSION must
  // itself be a string literal.
  EXPECT_EQ(std::get<OptionsExit>(parsed).text,
            "Keyquill, Student Program\nDemo Version " KEYQUILL_VERSION "\n");
}

}  // namespace
}  // namespace kq
