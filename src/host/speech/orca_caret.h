// For Orca reading a terminal: a screen drawn after a key that Orca gives
// no cause to speak (Escape) is left unspoken, unless the text the terminal
// reports as inserted ends at the cursor. This host, in front of the
// terminal's, puts the cursor just after the last cell that changed for a
// moment when it shows such a screen, and then where the program has it.
#pragma once

#include "host_interface/host_in_front.h"

namespace kq {

class OrcaCaretHost : public HostInFront {
 public:
  // How long the cursor stays after the change: Orca asks for it when it
  // gets to the change, a few milliseconds after the terminal reported it.
  static constexpr int kCaretStayMs = 80;

  explicit OrcaCaretHost(Host& inner) : HostInFront(inner) {}

  // Off, it only passes everything on.
  void SetOn(bool on) { on_ = on; }

  // Where the cursor goes for a frame that follows `shown`: just after the
  // last cell (in reading order) changed to a character that is drawn,
  // outside column 80, which has no cell after it; where there is none,
  // after (or in column 80 on) the last change; false when no character
  // changed.
  static bool CaretAfterChange(const VideoState& shown,
                               const VideoState& next, int& col, int& row);
  // The frame shown while the cursor stands there: `next` with the cells
  // after the cursor kept as in `shown` (blanks over what the screen before
  // had there, a frame's right edge in column 80: they come with the
  // cursor's return), so that the change the terminal reports ends at the
  // cursor and holds the new text without the rows blanked below it.
  static VideoState HeldBack(const VideoState& shown, const VideoState& next);

  void Present(const VideoState& video) override;
  // A frame meant to be passed over (see orca_frames.h): shown as it is,
  // with the cursor where the program has it, and no Escape taken up.
  void PresentQuiet(const VideoState& video);
  void Wait(int64_t deadlineMs, KeySink& sink) override;
  void PresentEndClear(const VideoState& video) override;

 private:
  void Shown(const VideoState& video);
  // Puts the cursor back where the program has it.
  void SettleCaret();

  bool on_ = false;
  VideoState shown_;
  bool haveShown_ = false;
  bool afterEscape_ = false;  // an Escape came since the last change shown
  bool caretMoved_ = false;   // the cursor stands after the change
  int64_t caretUntil_ = 0;
  VideoState real_;           // the frame as the program has it
  VideoState base_;           // shown when the Escape came
};

}  // namespace kq
