// keyquill: the student program of the Keyquill keyboarding tutor.
//
// The options that belong to the Linux program rather than to the tutor
// itself (options/linux_options.h) are read here; the tutor's own options
// ("/NT", "/COLOR", ...) are passed on untouched.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <csignal>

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
#include "options/linux_options.h"
#include "shell/program.h"
#include "state/presentation.h"

namespace {

constexpr int kNoCharsetExitCode = 1;
constexpr int kNotATerminalExitCode = 3;
// As a shell says of a command it cannot find.
constexpr int kNoServerExitCode = 127;

// The server's program: beside this one (in a build tree), else where
// it is installed, in a folder of its own from this one's.
constexpr std::string_view kServeProgramName = "keyquill-serve";
constexpr std::string_view kInstalledServeFolder = KEYQUILL_SERVE_FROM_BIN;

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

// --serve: the server's own program takes over this process with the
// same command line; returns only when it cannot be started.
int StartServer(char** argv) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string folder = n > 0 ? std::string(self, static_cast<size_t>(n)) : "";
  folder.resize(folder.rfind('/') + 1);
  const std::string candidates[] = {
      folder + std::string(kServeProgramName),
      folder + std::string(kInstalledServeFolder) + "/" +
          std::string(kServeProgramName)};
  for (const std::string& path : candidates) {
    argv[0] = const_cast<char*>(path.c_str());
    execv(path.c_str(), argv);
  }
  std::fprintf(stderr, "keyquill: --serve needs %s or %s: %s\n",
               candidates[0].c_str(), candidates[1].c_str(),
               std::strerror(errno));
  return kNoServerExitCode;
}

}  // namespace

int main(int argc, char** argv) {
  kq::OptionsContext context;
  context.tutorUsage = kq::UsageLines();
  context.speechPauseMs = kq::kDefaultSpeechWordPauseMs;
  context.escapeDelayMs = kq::InputDecoder::kEscapeTimeoutMs;
  // The socket may go at any moment: a write to it must not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  std::variant<kq::LinuxOptions, kq::OptionsExit> parsed =
      kq::ParseLinuxOptions(std::vector<std::string>(argv + 1, argv + argc),
                            context);
  if (const auto* exit = std::get_if<kq::OptionsExit>(&parsed)) {
    std::fputs(exit->text.c_str(), exit->code == 0 ? stdout : stderr);
    return exit->code;
  }
  const kq::LinuxOptions& choices = std::get<kq::LinuxOptions>(parsed);
  if (choices.serve) return StartServer(argv);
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
