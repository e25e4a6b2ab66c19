// The Linux options, one entry each: what getopt_long is given and what
// --help and the error messages say about them.
#pragma once

#include <span>
#include <string_view>

namespace kq {

enum OptionId {
  kHelpOption = 'h',
  // Long-only options take ids past every character.
  kVersionOption = 256,
  kNoSoundOption,
  kSpeechOption,
  kBrailleOption,
  kSpeechPauseOption,
  kStillOption,
  kEscapeDelayOption,
  kServeOption,
  kMaxSessionsOption,
  kIdleMinutesOption,
  kKeyFileOption,
  kNoKeyOption,
  kAllowHostOption,
  kTrustedProxyOption,
};

struct OptionSpec {
  std::string_view name;  // without the leading "--"
  OptionId id;
  // The value's placeholder in --help ("MS"), empty for an option that
  // takes none.
  std::string_view valueName;
  // The values it takes, as the error messages say it.
  std::string_view takes;
  std::string_view description;
  // The value may be left out ("--serve", "--serve=ADDR:PORT" or "--serve
  // ADDR:PORT"): a next word that is neither an option ('-') nor one of
  // the tutor's ('/') is its value.
  bool optionalValue = false;
};

std::span<const OptionSpec> LinuxOptionTable();

}  // namespace kq
