// The host for a real Linux terminal: the 80 x 25 screen drawn at the
// terminal's top-left (no alternate screen, so the last screen stays after
// the program ends), keys read in raw mode and decoded, the kitty keyboard
// protocol where the terminal has it, the Linux console's key state where
// it is one, and the terminal put back as it was on every way out.
//
// Use:
//   TerminalHost host(options);
//   if (!host.Start(error)) { report error; exit 1 }
//   ... run the program; catch ProgramEnd ...
//   host.Stop();   // also done by the destructor
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/shared/tone_player.h"
#include "host/terminal/input_decoder.h"
#include "host/terminal/linux_console.h"
#include "host/terminal/output_charset.h"
#include "host/terminal/screen_renderer.h"
#include "host/terminal/terminal_caps.h"
#include "host_interface/heard_observer.h"
#include "host_interface/host.h"

namespace kq {

struct TerminalOptions {
  int inFd = 0;   // the terminal's input
  int outFd = 1;  // and output
  // Kitty keyboard protocol flags pushed at start (1 disambiguate, 2 event
  // types, 8 all keys as escape codes); 0 keeps the protocol off.
  int kittyFlags = 1 | 2 | 8;
  // How long Stop waits for the terminal's answers still owed (the kitty
  // query, the check that the pop was taken), so that none is left for the
  // shell to read, and the longest AwaitShown waits for the answer to the
  // query sent with the first screen. During the run answers are taken
  // whenever they come.
  int replyWaitMs = 100;
  // On a Linux console, how often the modifier and lock state is read while
  // nothing else happens (lock keys send no bytes); 0 reads it only when
  // input arrives.
  int consolePollMs = 100;
  // How long a lone Escape byte waits for the rest of a key sequence
  // before it counts as the Escape key (without the kitty protocol).
  int escapeDelayMs = InputDecoder::kEscapeTimeoutMs;
  // Plays the speaker's tones; null keeps them silent.
  TonePlayer* tones = nullptr;
  // What the terminal can do; detected from TERM, terminfo and NO_COLOR
  // when not given.
  std::optional<TerminalCaps> caps;
  // The text's bytes in the terminal's character set (GlyphsForLocale);
  // null for UTF-8. Must outlive the host.
  const GlyphTable* glyphs = nullptr;
  // Where a speech output stands in for the screen reader: says the size
  // notice (which is on the terminal too) when it is first shown and each
  // time a key shows it again, and after whatever the program says of the
  // screen it hides, at the next wait that may block.
  std::function<void(std::string_view)> sayNotice;
};

class TerminalHost : public Host {
 public:
  // Exit code of the program when its terminal goes away (input closed).
  static constexpr int kInputClosedExitCode = 1;

  explicit TerminalHost(TerminalOptions options = {});
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Whether standard input and output are both terminals.
  static bool StdioIsTerminal();

  // Raw mode and signal handlers. The screen is not touched until the
  // first Present (so PlainOutput text stays where the shell left the
  // cursor); the keyboard protocol query goes out with the first output,
  // after it (or at the first Wait), and only AwaitShown waits for it: the
  // protocol is pushed when a later wait reads the terminal's answer.
  // False with `error` set on failure.
  bool Start(std::string& error);

  // Puts the terminal back: keyboard protocol popped, colours reset, cursor
  // visible in its default shape and left where the program put it (when
  // the screen was taken), the mode as found. Safe to call twice.
  void Stop();

  // Told what is heard (behind the speech host), so that what is said of a
  // screen the size notice hides has the notice said again after it.
  HeardObserver& NoticeListener() { return noticeListener_; }

  // ---- Host.
  int64_t NowMs() override;
  void Present(const VideoState& video) override;
  // Clears the terminal in its default colours (SGR 39/49), whatever the
  // cells' attribute: the colours a terminal had at start-up are unknown.
  void PresentEndClear(const VideoState& video) override;
  // Throws ProgramEnd{kInputClosedExitCode} when the input has closed.
  void Wait(int64_t deadlineMs, KeySink& sink) override;
  // Until the terminal answers the query that went out with the first
  // screen: a terminal answers in the order it reads, so by then it has
  // drawn all of that screen. At most the reply wait after the query;
  // at once where nothing was asked (a Linux console) or it was answered.
  void AwaitShown(int64_t deadlineMs) override;
  void StartTone(unsigned hz) override;
  void StopTone() override;
  void StartTimedTone(unsigned hz, int ms) override;
  void Bell() override;
  DisplayKind Display() override { return caps_.display; }
  void PlainOutput(std::string_view text) override;
  bool BreakCheck() override { return breakCheck_; }
  void SetBreakCheck(bool on) override;

 private:
  void Write(std::string_view bytes);
  void TakeScreen(std::string& out);
  // Reads the terminal's size; appends the size notice, or the clear and
  // the whole screen when it comes back or `redraw` asks for it.
  void CheckSize(bool redraw, std::string& out);
  // While the size notice hides the screen, takes out of `events` every key
  // the program would act on; for a key press among them, rings the bell
  // and gives the notice again.
  void RefuseKeys(std::vector<KeyEvent>& events);
  void OnSignals();
  void ReadInput(std::vector<KeyEvent>& events);
  void InputClosed(KeySink& sink);
  void ApplyKittyReply();
  bool PollConsole(KeySink& sink);
  // Console only: the keys just decoded get the shift and lock state.
  void AddConsoleState(std::vector<KeyEvent>& events);
  std::string ExitSequence(bool popKeyboard) const;
  // What follows the exit sequence when a signal ends or stops the program.
  std::string SignalExitTail() const;
  void UpdateExitSequence();
  // Reads and drops input until `replies` device attributes answers came,
  // or the reply wait is over.
  void DrainReplies(int replies);
  // Appends the keyboard protocol query to `out` if it is still to be sent.
  void AskIfOwed(std::string& out);
  // After input is read: on the answer to the query, pushes the protocol
  // (and asks again) where the terminal has it.
  void TakeAnswers();

  TerminalOptions options_;
  TerminalCaps caps_;
  const GlyphTable& glyphs_;
  ScreenRenderer renderer_;
  InputDecoder decoder_;
  // Where the keyboard protocol query stands.
  enum class Query : uint8_t {
    None,        // not asked of this terminal
    Owed,        // to go out with the first output
    Asked,       // sent, the answer not read yet
    Confirming,  // pushed and asked again, that answer not read yet
    Answered,
  };
  Query query_ = Query::None;
  int64_t askedAtMs_ = 0;
  // Keys read while AwaitShown waited, for the next Wait.
  std::vector<KeyEvent> held_;

  bool started_ = false;
  bool screenTaken_ = false;
  bool tooSmall_ = false;
  int smallCols_ = 0, smallRows_ = 0;  // the size the notice names
  bool noticeToSay_ = false;
  bool kittyPushed_ = false;
  bool inputClosed_ = false;
  bool breakCheck_ = false;
  bool console_ = false;
  std::optional<ConsoleKeyState> consoleState_;

  VideoState last_;
  bool haveLast_ = false;

  struct NoticeRepeat : HeardObserver {
    explicit NoticeRepeat(TerminalHost& h) : host(h) {}
    void Heard(const VideoState&, int, int, std::string_view, bool) override {
      host.SaidWhileHidden();
    }
    void Highlighted(std::string_view, bool) override {
      host.SaidWhileHidden();
    }
    TerminalHost& host;
  };
  void SaidWhileHidden() {
    // A speech output says this of a screen the notice hides, and would
    // cut the notice short: the notice follows it.
    if (tooSmall_) noticeToSay_ = true;
  }
  NoticeRepeat noticeListener_{*this};
};

}  // namespace kq
