// The one door between the virtual PC and the operating system. The kit
// calls it; the terminal, headless and web hosts implement it, the speech
// host wraps one of them, and the audio host plays the tones a host starts.
#pragma once

#include <cstddef>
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
  // Hosts draw only what changed since the last call.
  virtual void Present(const VideoState& video) = 0;

  // An ordinary-output write made in speech mode: `text` (code page 437) was
  // written starting at (col, row), 1-based, and `video` already holds it.
  // The host must get it onto its display at once and in order, with the
  // cursor where `video` says. `speechLine` is true between the opening and
  // the closing of the speech window.
  virtual void Heard(const VideoState& video, int col, int row,
                     std::string_view text, bool speechLine) = 0;

  // An ordinary-output write in speech mode is about to be made; `video` is
  // the screen just before it. A host that follows the heard stream gets
  // what changed so far onto its display first, so that those changes
  // never arrive together with the write. The cursor may stay where the
  // display has it.
  virtual void BeforeHeard(const VideoState& video) { (void)video; }

  // The speech window opened (a Say begins; `video` is the screen as it
  // stands, no word written yet) or closed (the Say ended, finished or cut
  // short by a waiting key). The heard writes in between are its words.
  virtual void SpeechWindow(const VideoState& video, bool open) {
    (void)video;
    (void)open;
  }

  // A pick list waits with its highlight bar on an item it has not
  // reported since it was drawn or since the bar last moved: on arrival at
  // the list and after every move. `text` is the item as shown, trimmed
  // (code page 437); `afterDraw` is true for the first report after the
  // list was drawn. A host that speaks instead of the screen can say it.
  virtual void Highlighted(std::string_view text, bool afterDraw) {
    (void)text;
    (void)afterDraw;
  }

  // A typing line waits for its next key: `model` is the line being typed
  // (code page 437, as shown on its model row) and `next` the index in it
  // of the character expected next. Called before every wait for a key of
  // the line, and once more with `model` empty when the line is over. A
  // host that shows text instead of the screen can show what comes next.
  virtual void AwaitingModelKey(std::string_view model, size_t next) {
    (void)model;
    (void)next;
  }

  // A sound cue is about to sound; `word` names it in a word (see
  // sound_cues.h), for a host that shows the cues to a student who cannot
  // hear them. Reported whether or not the cues are audible.
  virtual void CueSounded(std::string_view word) { (void)word; }

  // Block until input arrives (decoded events go to `sink`) or until
  // `deadlineMs` (in NowMs time) has passed. A deadline of -1 means no
  // deadline; a deadline at or before now only collects what is pending.
  // Throws ProgramEnd when no input can ever come again.
  virtual void Wait(int64_t deadlineMs, KeySink& sink) = 0;

  // The speaker: a square wave of `hz` until StopTone. Frequencies of 18 Hz
  // or less are silent.
  virtual void StartTone(unsigned hz) = 0;
  virtual void StopTone() = 0;

  // The whole of `video` has just been cleared to blanks for the program's
  // end, in the colours the display had at start-up. A terminal cannot tell
  // what those were, so it shows the cleared screen in its own default
  // colours; a host that knows its colours simply shows `video`.
  virtual void PresentEndClear(const VideoState& video) { Present(video); }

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
