/*
 * Holds the wording and value rules of the Linux options as constant data, handed out as a
 * read-only view; nothing here parses or checks a value.
 */
#include "options/option_table.h"

namespace kq {

// The table is static, so the span stays valid after the return and callers may keep it or the
// string views in it.
std::span<const OptionSpec> LinuxOptionTable() {
  // An empty valueName marks an option without a value, and its `takes` is then empty too. Ranges
  // and defaults are only text here: "default 64" and "30; 0 never" repeat maxSessions and
  // idleMinutes in LinuxOptions, so a change there must be made here as well. Only "serve" sets
  // the last field; elsewhere it stays false.
  static constexpr OptionSpec kTable[] = {
      {"help", kHelpOption, "", "", "print this text and end (also /?)"},
      {"version", kVersionOption, "", "",
       "print the title and version and end"},
      {"no-sound", kNoSoundOption, "", "",
       "never open the sound device; tones become silent pauses"},
      {"speech", kSpeechOption, "MODE", "auto, screen, fenrir, speechd or orca",
       "speech: auto (default), screen, fenrir, speechd or orca"},
      {"braille", kBrailleOption, "MODE", "auto, on or off",
       "braille display (BRLTTY): auto (default), on or off"},
      {"speech-pause", kSpeechPauseOption, "MS", "0 to 1000 milliseconds",
       "ms a speech-line word stays shown: 0 to 1000"},
      {"still", kStillOption, "", "",
       "no animation that rewrites the screen (on with orca)"},
      {"escape-delay", kEscapeDelayOption, "MS", "0 to 5000 milliseconds",
       "ms a lone Escape waits for more: 0 to 5000"},
      {"serve", kServeOption, "ADDR:PORT",
       "an IP address and a port, such as 127.0.0.1:8080",
       "serve browsers the page (default 127.0.0.1:8080)", true},
      {"max-sessions", kMaxSessionsOption, "N", "1 to 4096 sessions",
       "sessions --serve runs at once (default 64)"},
      {"idle-minutes", kIdleMinutesOption, "MIN",
       "0 (never) or 2 to 1440 minutes",
       "end a --serve session idle this long (30; 0 never)"},
      {"key-file", kKeyFileOption, "PATH", "the path of a file",
       "--serve's class key, in a file only its owner reads"},
      {"without-key", kNoKeyOption, "", "",
       "--serve on loopback with no class key (see the manual)"},
      {"allow-host", kAllowHostOption, "NAME", "a host name or an address",
       "one more name browsers reach --serve by (repeatable)"},
      {"trusted-proxy", kTrustedProxyOption, "ADDR", "an IP address",
       "a proxy whose X-Forwarded-Proto is believed"},
  };
  // The span takes its length from the array, so a new entry needs no count changed.
  return kTable;
}

}  // namespace kq
