// The one door between the virtual PC and the operating system: the screen,
// the keys, the clock and the speaker. The kit calls it; the terminal,
// headless and web hosts implement it, the speech host wraps one of them,
// and the audio host plays the tones a host starts. What the student should
// hear is told apart, to a HeardObserver (heard_observer.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "host_interface/key_event.h"
#include "host_interface/video.h"

namespace kq {

// Thrown to end the program with an exit code; caught by the program entry.
// The kit throws it for an orderly end, and a host's Wait may throw it when
// its input has gone for good (the terminal closed, the connection dropped).
struct ProgramEnd {
  int exitCode;
};

// Receives the physical key events a host decodes while it waits.
class KeySink {
 public:
  virtual ~KeySink() = default;
  virtual void OnKeyEvent(const KeyEvent& event) = 0;
};

// How the host's display can be used.
enum class DisplayKind : uint8_t {
  Colour,       // counts as video mode 3
  Monochrome,   // counts as video mode 2
  Unsupported,  // a display the program cannot drive
};

class Host {
 public:
  virtual ~Host() = default;

  // Monotonic milliseconds; any origin.
  virtual int64_t NowMs() = 0;

  // Show the screen as it stands: cells, cursor position, shape, visibility.
  // Hosts draw only what changed since the last call. After an ordinary
  // write in speech mode the kit shows the screen at once: a host whose
  // screen a reader follows gets it onto its display without delay, with
  // the cursor where `video` says.
  virtual void Present(const VideoState& video) = 0;

  // The whole of `video` has just been cleared to blanks for the program's
  // end, in the colours the display had at start-up. A terminal cannot tell
  // what those were, so it shows the cleared screen in its own default
  // colours; a host that knows its colours simply shows `video`.
  virtual void PresentEndClear(const VideoState& video) { Present(video); }

  // Block until input arrives (decoded events go to `sink`) or until
  // `deadlineMs` (in NowMs time) has passed. A deadline of -1 means no
  // deadline; a deadline at or before now only collects what is pending.
  // Throws ProgramEnd when no input can ever come again.
  virtual void Wait(int64_t deadlineMs, KeySink& sink) = 0;

  // Blocks until the display has taken what was shown so far, as far as
  // the host can tell, until `deadlineMs` (-1: no deadline of the
  // caller's) or until a key comes; the keys go to the next Wait. A host
  // that cannot tell returns at once; one in front of another passes it
  // on.
  virtual void AwaitShown(int64_t deadlineMs) = 0;

  // The speaker: a square wave of `hz` until StopTone. Frequencies of 18 Hz
  // or less are silent.
  virtual void StartTone(unsigned hz) = 0;
  virtual void StopTone() = 0;
  // A tone of `hz` that the host ends by itself after `ms`; returns at
  // once, so that what the program does next is not held up by it. A
  // StartTone or StopTone meanwhile does not cut it short.
  virtual void StartTimedTone(unsigned hz, int ms) = 0;

  // The bell character written through ordinary output.
  virtual void Bell() = 0;

  virtual DisplayKind Display() = 0;

  // Text written before the full screen is taken (the usage text, the
  // unsupported-display message): plain lines on the host's ordinary output.
  virtual void PlainOutput(std::string_view text) = 0;

  // Whether the interrupt key (Ctrl-C / Ctrl-Break) ends the program, as the
  // operating system's break checking would make it.
  virtual bool BreakCheck() = 0;
  virtual void SetBreakCheck(bool on) = 0;
};

}  // namespace kq
