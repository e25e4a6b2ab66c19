// What the student should hear, told beside the screen: the ordinary
// writes made in speech mode, the speech window, a pick list's highlight,
// the model key a typing line waits for, a sound cue. The kit tells it; the
// speech host turns it into utterances for its speech, braille and web
// outputs, and the headless host records it. A run with no one listening
// is given a HeardObserver as it is, which ignores everything.
#pragma once

#include <cstddef>
#include <string_view>

#include "host_interface/video.h"

namespace kq {

class HeardObserver {
 public:
  virtual ~HeardObserver() = default;

  // An ordinary-output write in speech mode is about to be made; `video` is
  // the screen just before it. An observer that shows the screen for the
  // heard stream gets what changed so far onto its display first, so that
  // those changes never arrive together with the write. The cursor may
  // stay where the display has it.
  virtual void BeforeHeard(const VideoState& video) { (void)video; }

  // An ordinary-output write made in speech mode: `text` (code page 437)
  // was written starting at (col, row), 1-based, and `video` already holds
  // it; the host is shown it right after. `speechLine` is true between the
  // opening and the closing of the speech window.
  virtual void Heard(const VideoState& video, int col, int row,
                     std::string_view text, bool speechLine) {
    (void)video;
    (void)col;
    (void)row;
    (void)text;
    (void)speechLine;
  }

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
  // list was drawn. An output that speaks instead of the screen can say it.
  virtual void Highlighted(std::string_view text, bool afterDraw) {
    (void)text;
    (void)afterDraw;
  }

  // A typing line waits for its next key: `model` is the line being typed
  // (code page 437, as shown on its model row) and `next` the index in it
  // of the character expected next. Told before every wait for a key of
  // the line, and once more with `model` empty when the line is over. An
  // output that shows text instead of the screen can show what comes next.
  virtual void AwaitingModelKey(std::string_view model, size_t next) {
    (void)model;
    (void)next;
  }

  // A sound cue is about to sound; `word` names it in a word (see
  // sound_cues.h), for an output that shows the cues to a student who
  // cannot hear them. Told whether or not the cues are audible.
  virtual void CueSounded(std::string_view word) { (void)word; }
};

}  // namespace kq
