// The options of the Linux program itself, those that start with '-' (their
// table, with each one's help line, is LinuxOptionTable in
// option_table.cpp), read as getopt_long reads them. The tutor's own options ("/NT", "/COLOR",
// ...) and every other word are handed on to the tutor untouched and in
// order.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace kq {

// Where announcements are spoken (see --speech).
enum class SpeechChoice { Auto, Screen, Fenrir, Speechd, Orca };

// Whether the braille display is used (see --braille): when BrlAPI answers,
// the same saying why it could not be had, or never.
enum class BrailleChoice { Auto, On, Off };

// What the parser is told about the program: the tutor's usage text, which
// --help prints first, and the defaults the help text states.
struct OptionsContext {
  std::vector<std::string> tutorUsage;
  int speechPauseMs = 0;
  int escapeDelayMs = 0;
};

// The choices of a command line that lets the program run.
struct LinuxOptions {
  bool sound = true;
  SpeechChoice speech = SpeechChoice::Auto;
  BrailleChoice braille = BrailleChoice::Auto;
  int speechPauseMs = 0;
  bool speechPauseGiven = false;  // a profile's own pause gives way to it
  bool still = false;
  int escapeDelayMs = 0;
  // --serve: the address as given after '=' (empty for the default).
  bool serve = false;
  std::string serveAddress;
  int maxSessions = 64;
  int idleMinutes = 30;
  std::string keyFile;  // empty: a key made at start
  bool noKey = false;   // no class key at all (loopback only)
  std::vector<std::string> allowHosts;
  std::vector<std::string> trustedProxies;
  // The words for the tutor, in the order given.
  std::vector<std::string> tutorParams;
};

// A command line that ends the program before it starts: --help and
// --version (code 0, `text` for standard output) or a wrong option (code
// 64, a one-line `text` for standard error).
struct OptionsExit {
  int code = 0;
  std::string text;
};

inline constexpr int kBadOptionExitCode = 64;

// Reads `args` (the arguments after the program name). Options are acted
// on in order: the first --help, --version or wrong option ends the
// reading. Everything after "--" is for the tutor.
std::variant<LinuxOptions, OptionsExit> ParseLinuxOptions(
    const std::vector<std::string>& args, const OptionsContext& context);

// The --help text: the tutor's usage, then one line per Linux option.
std::string HelpText(const OptionsContext& context);

// The --version text.
std::string VersionText();

}  // namespace kq
