#include "terminal_run.h"

#include <cstdio>
#include <string>

#include "host/audio/speaker_tones.h"
#include "host/speech/orca_caret.h"
#include "host/speech/orca_frames.h"
#include "host/speech/speech_host.h"
#include "host/terminal/output_charset.h"
#include "host/terminal/terminal_host.h"
#include "shell/program.h"
#include "state/presentation.h"
#include "terminal_outputs.h"

namespace kq {

int RunTerminal(const LinuxOptions& choices) {
  if (!TerminalHost::StdioIsTerminal()) {
    std::fprintf(stderr,
                 "keyquill: standard input and output must be a terminal\n");
    return kNotATerminalExitCode;
  }
  // The text goes out in the locale's character set; one iconv cannot write
  // to is no use for the screen.
  std::string codeset;
  const GlyphTable* glyphs = GlyphsForLocale(codeset);
  if (!glyphs) {
    std::fprintf(stderr,
                 "keyquill: needs a UTF-8 locale (LANG=C.UTF-8, say): cannot "
                 "write the character set \"%s\"\n",
                 codeset.c_str());
    return kNoCharsetExitCode;
  }
  Presentation presentation;
  TerminalOutputs outputs(choices, presentation);
  outputs.OpenBraille();

  SpeakerTones tones(choices.sound);
  TerminalOptions options;
  options.glyphs = glyphs;
  options.tones = &tones;
  options.escapeDelayMs = choices.escapeDelayMs;
  options.sayNotice = [&outputs](std::string_view text) {
    outputs.SayNotice(text);
  };
  TerminalHost host(options);
  std::string error;
  if (!host.Start(error)) {
    std::fprintf(stderr, "keyquill: %s\n", error.c_str());
    return kNotATerminalExitCode;
  }
  // Orca reads a screen that follows an Escape only with the cursor after
  // it: on for Orca's profile.
  OrcaCaretHost caret(host);
  // Orca speaks a new screen's heard text without what is drawn around it
  // when the two come as changes of their own.
  OrcaFramesHost frames(caret, host.NoticeListener());
  // The speech host finds the outputs once the first screen is shown.
  SpeechHost speech(
      frames,
      [&outputs, &caret, &frames] {
        SpeechHost::Found found = outputs.Find();
        caret.SetOn(found.wordsOverRow);
        frames.SetOn(found.wordsOverRow);
        return found;
      },
      &frames);
  speech.OnSpeechLineMoved(
      [&outputs](bool onScreen) { outputs.SpeechLineMoved(onScreen); });
  const int code =
      RunKeyquill(speech, speech, presentation, choices.tutorParams);
  speech.FlushSpeech();
  host.Stop();
  outputs.Close();
  return code;
}

}  // namespace kq
