// The terminal's mode while the program runs, and putting it back on every
// way out: a normal end, a termination signal (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT end the program with 128 + the signal number), a crash (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT...) and every other signal whose default
// action ends the process (SIGUSR1, SIGALRM, SIGXCPU, the real-time
// signals...), which then ends it as that signal would. SIGPIPE is ignored
// while the terminal is held: a write to a closed pipe fails with EPIPE.
// Signal handlers can only use async-signal-safe calls, so everything they
// need (the saved termios, the bytes to write) is kept ready in static
// storage; there is one guarded terminal per process.
#pragma once

#include <string>
#include <string_view>

#include <termios.h>

namespace kq::tty {

// Saves the mode of terminal `inFd` (output goes to `outFd`) and switches
// to raw mode: no echo, no line editing, no signals from keys (Ctrl-C,
// Ctrl-Z, Ctrl-\ arrive as bytes), no flow control (Ctrl-S, Ctrl-Q), no
// literal-next (Ctrl-V), no CR/NL translation in either direction. Reads
// block for one byte at least; the host polls before reading. Installs the
// signal handlers. False with `error` set when the mode cannot be changed.
bool Enter(int inFd, int outFd, std::string& error);

// The mode found by Enter.
const termios& Saved();

// While on, the interrupt character (Ctrl-C) raises SIGINT, which ends the
// program the way a termination signal does; the other signal keys stay
// off. Off after Enter.
void SetInterruptKey(bool on);

// Puts the raw mode back after something else changed it (the program was
// stopped and continued).
void Reapply();

// The bytes written to the terminal before its mode is restored, on every
// way out (show the cursor, reset colours, pop keyboard modes...), and
// `onSignal`, written after them when a signal ends or stops the program
// (the cursor moved out of the way of what the shell prints next). At most
// kMaxExitBytes each; longer text is cut.
constexpr size_t kMaxExitBytes = 200;
void SetExitSequence(std::string_view bytes, std::string_view onSignal = {});

// Restores the terminal now (exit sequence, then the saved mode, dropping
// unread input) and removes the handlers. Safe to call twice.
void Leave();

// The read end of a pipe that gets a byte whenever SIGWINCH or SIGCONT
// arrives, for poll(); -1 before Enter.
int WakeFd();

// Which of those signals arrived since the last call (and clears them).
// A stop request (SIGTSTP) gives the terminal back before the process
// stops, with the exit sequence: `wasRestored` then says that whatever it
// undid must be set up again. After SIGSTOP, which cannot be caught,
// only `continued` is set.
struct Pending {
  bool resized = false;
  bool continued = false;
  bool wasRestored = false;
};
Pending TakePending();

}  // namespace kq::tty
