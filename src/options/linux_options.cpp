/*
 * Sorts the command line's words into a LinuxOptions, or stops at the first word that settles the
 * outcome and returns an OptionsExit with the exit code and the text to show. ParseLinuxOptions
 * turns the option table into the form getopt_long reads, then handles the words one by one.
 * Values go through the small parsers, whose empty result becomes a message that names the option
 * from the same table. Words that are not options are collected in order in tutorParams. The scan
 * runs on getopt's global variables, so two parses must not overlap.
 */
#include "options/linux_options.h"

#include <getopt.h>

#include <optional>
#include <string_view>

#include "options/option_table.h"

namespace kq {
namespace {

std::string Dashed(std::string_view name) { return "--" + std::string(name); }

// An id without a row falls back to the first one, so the table must never be empty.
const OptionSpec& SpecOf(int id) {
  for (const OptionSpec& spec : LinuxOptionTable())
    if (spec.id == id) return spec;
  return LinuxOptionTable().front();
}

OptionsExit Wrong(const std::string& message) {
  return {kBadOptionExitCode, "keyquill: " + message + "\n"};
}

// An empty value selects the "needs a value" wording, which is how a missing value is reported
// too.
OptionsExit BadValue(const OptionSpec& spec, std::string_view value) {
  if (value.empty())
    return Wrong(Dashed(spec.name) +
                 " needs a value: " + std::string(spec.takes));
  return Wrong(Dashed(spec.name) + " takes " + std::string(spec.takes) +
               ", not '" + std::string(value) + "'");
}

// A whole number from 0 to `max`, digits only.
std::optional<int> ParseWhole(std::string_view text, int max) {
  // Five digits give at most 99999, so the sum below cannot overflow. Leading zeros count towards
  // the five: "00100" is 100, "000100" is refused.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

// Only the exact lower-case words match; anything else comes back empty and ends in BadValue.
std::optional<SpeechChoice> ParseSpeech(std::string_view text) {
  if (text == "auto") return SpeechChoice::Auto;
  if (text == "screen") return SpeechChoice::Screen;
  if (text == "fenrir") return SpeechChoice::Fenrir;
  if (text == "speechd") return SpeechChoice::Speechd;
  if (text == "orca") return SpeechChoice::Orca;
  return std::nullopt;
}

std::optional<BrailleChoice> ParseBraille(std::string_view text) {
  if (text == "auto") return BrailleChoice::Auto;
  if (text == "on") return BrailleChoice::On;
  if (text == "off") return BrailleChoice::Off;
  return std::nullopt;
}

// getopt_long names no option in what it returns for an unknown or
// ambiguous long one, only in the word itself.
OptionsExit UnknownLong(std::string_view word) {
  // For "--abc=x" the '=' is at 5, so three characters are taken: "abc". Without '=' the count is
  // huge and substr stops at the word's end.
  std::string_view name = word.substr(2, word.find('=') - 2);
  std::string matches;
  int count = 0;
  for (const OptionSpec& spec : LinuxOptionTable()) {
    if (!spec.name.starts_with(name)) continue;
    matches += (count++ ? " or " : "") + Dashed(spec.name);
  }
  // A bare "--=x" leaves an empty name, which every row starts with; it is reported as unknown,
  // not as ambiguous.
  if (count > 1 && !name.empty())
    return Wrong("'" + Dashed(name) + "' could be " + matches);
  return Wrong("unknown option '" + Dashed(name) +
               "' (keyquill --help lists the options)");
}

}  // namespace

std::variant<LinuxOptions, OptionsExit> ParseLinuxOptions(
    const std::vector<std::string>& args, const OptionsContext& context) {
  LinuxOptions options;
  options.speechPauseMs = context.speechPauseMs;
  options.escapeDelayMs = context.escapeDelayMs;

  // getopt_long reads each name as a C string, so the table's names must be null-terminated. With
  // a null flag it returns spec.id, which the switch below relies on.
  std::vector<option> longOptions;
  for (const OptionSpec& spec : LinuxOptionTable())
    longOptions.push_back(
        {spec.name.data(),
         spec.valueName.empty()
             ? no_argument
             : (spec.optionalValue ? optional_argument : required_argument),
         nullptr, spec.id});
  // The all-zero entry marks the end of the table for getopt_long.
  longOptions.push_back({});

  // getopt_long may reorder what it is given: it gets a copy.
  std::vector<std::string> words = {"keyquill"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers, and later optarg, point into the strings of `words`, which must not change
  // size from here on.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  // "-" hands every other word back in place (code 1), so the tutor's
  // words keep their order, whatever POSIXLY_CORRECT says; ":" tells a
  // missing value from an unknown option. getopt_long itself prints
  // nothing, and starts afresh at optind 0.
  opterr = 0;
  optind = 0;
  for (;;) {
    const int id =
        getopt_long(argc, argv.data(), "-:h", longOptions.data(), nullptr);
    if (id == -1) break;
    switch (id) {
      case 1:
        if (std::string_view(optarg) == "/?")
          return OptionsExit{0, HelpText(context)};
        options.tutorParams.emplace_back(optarg);
        break;
      case kHelpOption:
        return OptionsExit{0, HelpText(context)};
      case kVersionOption:
        return OptionsExit{0, VersionText()};
      case kNoSoundOption:
        options.sound = false;
        break;
      case kStillOption:
        options.still = true;
        break;
      case kSpeechOption: {
        std::optional<SpeechChoice> choice = ParseSpeech(optarg);
        if (!choice) return BadValue(SpecOf(id), optarg);
        options.speech = *choice;
        break;
      }
      case kBrailleOption: {
        std::optional<BrailleChoice> choice = ParseBraille(optarg);
        if (!choice) return BadValue(SpecOf(id), optarg);
        options.braille = *choice;
        break;
      }
      case kSpeechPauseOption:
      case kEscapeDelayOption: {
        const bool pause = id == kSpeechPauseOption;
        std::optional<int> ms = ParseWhole(optarg, pause ? 1000 : 5000);
        if (!ms) return BadValue(SpecOf(id), optarg);
        (pause ? options.speechPauseMs : options.escapeDelayMs) = *ms;
        // Lets a pause given on the command line be told from the context's default, even when the
        // two are equal.
        if (pause) options.speechPauseGiven = true;
        break;
      }
      case kMaxSessionsOption:
      case kIdleMinutesOption: {
        const bool sessions = id == kMaxSessionsOption;
        std::optional<int> n = ParseWhole(optarg, sessions ? 4096 : 1440);
        // Sessions run from 1 to 4096; idle minutes may be 0 or 2 to 1440, so 1 is refused there.
        if (!n || (sessions ? *n < 1 : *n == 1))
          return BadValue(SpecOf(id), optarg);
        (sessions ? options.maxSessions : options.idleMinutes) = *n;
        break;
      }
      case kKeyFileOption:
        if (!*optarg) return BadValue(SpecOf(id), optarg);
        options.keyFile = optarg;
        break;
      case kNoKeyOption:
        options.noKey = true;
        break;
      case kAllowHostOption:
      case kTrustedProxyOption:
        if (!*optarg) return BadValue(SpecOf(id), optarg);
        (id == kAllowHostOption ? options.allowHosts : options.trustedProxies)
            .emplace_back(optarg);
        break;
      case kServeOption:
        options.serve = true;
        if (optarg) {
          // Stepping optind past the word keeps it out of tutorParams. In "--serve 8080 /NT" the
          // address is 8080, while a "/NT" straight after --serve stays a tutor word.
          options.serveAddress = optarg;
        } else if (optind < argc && argv[optind][0] != '-' &&
                   argv[optind][0] != '/') {
          // getopt_long takes an optional value only after '='.
          options.serveAddress = argv[optind++];
        }
        break;
      case ':':
        return BadValue(SpecOf(optopt), "");
      default: {  // '?'
        // Here optopt holds either a table id or an unknown short option's character, so the ids
        // from kVersionOption up must lie above the character codes.
        if (optopt >= kVersionOption)
          return Wrong(Dashed(SpecOf(optopt).name) + " takes no value");
        // An unknown long option has been stepped over; an unknown short
        // one may still be in the middle of its word.
        if (optopt == 0) return UnknownLong(argv[optind - 1]);
        return Wrong("unknown option '-" + std::string(1, char(optopt)) +
                     "' (keyquill --help lists the options)");
      }
    }
  }
  // What follows a "--" is passed on unexamined, even "/?".
  for (int i = optind; i < argc; ++i) options.tutorParams.emplace_back(argv[i]);
  return options;
}

}  // namespace kq
