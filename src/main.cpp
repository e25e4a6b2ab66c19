// keyquill: the student program of the Keyquill keyboarding tutor.
//
// The options that belong to the Linux program rather than to the tutor
// itself (options/linux_options.h) are read here; the tutor's own options
// ("/NT", "/COLOR", ...) are passed on untouched.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

#include "host/audio/speaker_tones.h"
#include "host/braille/braille_output.h"
#include "host/speech/fenrir_output.h"
#include "host/speech/fenrir_start.h"
#include "host/speech/orca_session.h"
#include "host/speech/speech_host.h"
#include "host/speech/speechd_output.h"
#include "host/terminal/linux_console.h"
#include "host/terminal/output_charset.h"
#include "host/terminal/terminal_host.h"
#include "host/web/class_key.h"
#include "host/web/web_connection.h"
#include "host/web/web_host.h"
#include "host/web/web_server.h"
#include "options/linux_options.h"
#include "shell/program.h"
#include "state/presentation.h"

namespace {

constexpr int kNoCharsetExitCode = 1;
constexpr int kNotATerminalExitCode = 3;

// What --serve starts each connection's process with, before the rest; not
// an option of its own for anyone else.
constexpr std::string_view kConnectionWord = "--serve-connection";

// How long a row of words stays for Orca 43 over VTE, measured with it (see
// doc/speech.md): Orca looks for the cursor at the row's end only when it gets
// to the insertion, which takes it longer while it is busy.
constexpr int kOrcaSpeechPauseMs = 100;

kq::SpeechMode ToSpeechMode(kq::SpeechChoice choice) {
  switch (choice) {
    case kq::SpeechChoice::Screen:
      return kq::SpeechMode::Screen;
    case kq::SpeechChoice::Fenrir:
      return kq::SpeechMode::Fenrir;
    case kq::SpeechChoice::Speechd:
      return kq::SpeechMode::Speechd;
    case kq::SpeechChoice::Orca:
      return kq::SpeechMode::Orca;
    case kq::SpeechChoice::Auto:
      break;
  }
  return kq::SpeechMode::Auto;
}

// One browser connection of --serve, in its own process: the page's files,
// then, when the page opens its session, one run of the program.
int RunConnection(const kq::LinuxOptions& choices) {
  // Started again from /proc/self/exe, the process would be "exe" to ps,
  // pgrep and systemd's log; it is a Keyquill run like any other.
  prctl(PR_SET_NAME, "keyquill");
  kq::web::WebConnection connection(kq::web::kConnectionFd,
                                    kq::web::kControlFd);
  if (!connection.ServeUntilSession()) {
    connection.Close();
    return 0;
  }
  kq::web::ConnectionChannel channel(connection);
  kq::web::WebHost host(channel);
  host.SetIdleLimit(int64_t{choices.idleMinutes} * 60000);
  // The speech host makes the utterances as in fenrir mode; the web host
  // sends them to the page with the screen.
  kq::SpeechHost speechHost(host, &host.Speech());
  const int code =
      kq::RunKeyquill(speechHost, speechHost,
                      {.speechWordPauseMs = 0, .stillScreens = choices.still},
                      choices.tutorParams);
  speechHost.FlushSpeech();
  host.End(code);
  connection.Close(host.IdleEnded() ? kq::web::WebConnection::kIdleCode
                                    : uint16_t{1000});
  return code;
}

int Serve(const kq::LinuxOptions& choices, const char* program) {
  const std::optional<kq::web::ServeAddress> address =
      kq::web::ParseServeAddress(choices.serveAddress);
  if (!address) {
    std::fprintf(stderr,
                 "keyquill: --serve takes an IP address and a port, such "
                 "as 127.0.0.1:8080, not '%s'\n",
                 choices.serveAddress.c_str());
    return kq::kBadOptionExitCode;
  }
  kq::web::ServerSettings settings;
  settings.address = *address;
  settings.maxSessions = choices.maxSessions;
  // Beyond this machine every request needs the class key: the one in the
  // file, else one made now and printed in the address.
  if (!choices.keyFile.empty()) {
    std::string why;
    const std::optional<std::string> key =
        kq::web::ReadClassKeyFile(choices.keyFile, why);
    if (!key) {
      std::fprintf(stderr, "keyquill: %s\n", why.c_str());
      return kq::kBadOptionExitCode;
    }
    settings.key = *key;
    settings.keyFromFile = true;
  } else if (!address->loopback) {
    settings.key = kq::web::MakeClassKey();
  }
  std::vector<std::string> args = {std::string(kConnectionWord)};
  if (choices.still) args.emplace_back("--still");
  args.emplace_back("--idle-minutes=" + std::to_string(choices.idleMinutes));
  args.emplace_back("--");
  args.insert(args.end(), choices.tutorParams.begin(),
              choices.tutorParams.end());
  return kq::web::RunServer(settings, program, args);
}

}  // namespace

int main(int argc, char** argv) {
  kq::OptionsContext context;
  context.tutorUsage = kq::UsageLines();
  context.speechPauseMs = kq::kDefaultSpeechWordPauseMs;
  context.escapeDelayMs = kq::InputDecoder::kEscapeTimeoutMs;
  // The socket may go at any moment: a write to it must not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  const bool connection = argc > 1 && argv[1] == kConnectionWord;
  std::variant<kq::LinuxOptions, kq::OptionsExit> parsed =
      kq::ParseLinuxOptions(
          std::vector<std::string>(argv + 1 + connection, argv + argc),
          context);
  if (const auto* exit = std::get_if<kq::OptionsExit>(&parsed)) {
    std::fputs(exit->text.c_str(), exit->code == 0 ? stdout : stderr);
    return exit->code;
  }
  const kq::LinuxOptions& choices = std::get<kq::LinuxOptions>(parsed);
  if (connection) return RunConnection(choices);
  if (choices.serve) return Serve(choices, argv[0]);
  const kq::SpeechMode speechMode = ToSpeechMode(choices.speech);
  if (!kq::TerminalHost::StdioIsTerminal()) {
    std::fprintf(stderr,
                 "keyquill: standard input and output must be a terminal\n");
    return kNotATerminalExitCode;
  }

  // The text goes out in the locale's character set; one iconv cannot write
  // to is no use for the screen.
  std::string codeset;
  const std::optional<kq::GlyphTable> glyphs = kq::GlyphsForLocale(codeset);
  if (!glyphs) {
    std::fprintf(stderr,
                 "keyquill: needs a UTF-8 locale (LANG=C.UTF-8, say): cannot "
                 "write the character set \"%s\"\n",
                 codeset.c_str());
    return kNoCharsetExitCode;
  }

  // Braille beside any speech: the words for the fingers too.
  std::unique_ptr<kq::BrailleOutput> braille;
  // `auto` loads libbrlapi only where a BRLTTY may serve this machine.
  if (choices.braille == kq::BrailleChoice::On ||
      (choices.braille == kq::BrailleChoice::Auto &&
       kq::BrailleOutput::ServerMayAnswer())) {
    std::string why;
    braille = kq::BrailleOutput::Open(why);
    // Said before the screen is taken, so that it is still there on the
    // terminal after the program ends.
    if (!braille && choices.braille == kq::BrailleChoice::On)
      std::fprintf(stderr, "keyquill: no braille: %s\n", why.c_str());
  }

  kq::SpeakerTones tones(choices.sound);
  kq::TerminalOptions options;
  options.glyphs = &*glyphs;
  options.tones = &tones;
  options.escapeDelayMs = choices.escapeDelayMs;
  // Where speech goes to an output, that output says the size notice too,
  // and the braille display shows it.
  kq::SpeechOutput* output = nullptr;
  options.sayNotice = [&output, &braille](std::string_view text) {
    if (output) output->Speak({std::string(text)});
    if (braille) braille->Speak({std::string(text)});
  };
  kq::TerminalHost host(options);
  std::string error;
  if (!host.Start(error)) {
    std::fprintf(stderr, "keyquill: %s\n", error.c_str());
    return kNotATerminalExitCode;
  }
  kq::FenrirStart fenrirStart;
  fenrirStart.mode = speechMode;
  fenrirStart.parent = getppid();
  fenrirStart.virtualConsole = kq::IsLinuxConsole(STDIN_FILENO);
  kq::FenrirStarted fenrirStarted = kq::StartFenrir(fenrirStart);
  std::unique_ptr<kq::FenrirOutput> fenrir = std::move(fenrirStarted.output);
  // Orca reads the terminal itself: the speech line, in its profile.
  const bool orca =
      speechMode == kq::SpeechMode::Orca ||
      (speechMode == kq::SpeechMode::Auto && !fenrir &&
       kq::OrcaReadsSession("/proc", getuid(), kq::OwnDesktopSession()));
  // A screen reader that compares screens hears a moving screen as noise.
  kq::Presentation presentation{.speechWordPauseMs = choices.speechPauseMs,
                                .stillScreens = choices.still || orca ||
                                                fenrirStarted.readsScreen,
                                .nameShownAsTyped = orca,
                                .speechLineWholeRows = orca};
  if (orca && !choices.speechPauseGiven)
    presentation.speechWordPauseMs = kOrcaSpeechPauseMs;
  std::unique_ptr<kq::SpeechdOutput> speechd;
  if (speechMode == kq::SpeechMode::Speechd)
    speechd = kq::SpeechdOutput::Open();
  output =
      fenrir ? static_cast<kq::SpeechOutput*>(fenrir.get()) : speechd.get();
  // Spoken elsewhere, the words need no time on the screen.
  if (output) presentation.speechWordPauseMs = 0;
  kq::SpeechHost speechHost(host, {output, braille.get()},
                            &host.NoticeListener());
  speechHost.SetWordsOverRow(orca);
  int code = kq::RunKeyquill(speechHost, speechHost, presentation,
                             choices.tutorParams);
  speechHost.FlushSpeech();
  host.Stop();
  if (fenrir) fenrir->Close();
  if (speechd) speechd->Close();
  if (braille) braille->Close();
  return code;
}
