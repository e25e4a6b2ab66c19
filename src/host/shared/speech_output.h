// A consumer of the heard stream cut into utterances (see SpeechHost): a
// voice that speaks instead of the screen, or a display that shows the
// words beside it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kq {

class SpeechOutput {
 public:
  virtual ~SpeechOutput() = default;
  // The utterances made since the program last waited, in order. Whatever
  // this output is still saying is cut short by them. Never blocks.
  virtual void Speak(const std::vector<std::string>& utterances) = 0;
  // Whether a pick list's highlighted item (see
  // HeardObserver::Highlighted) is to be spoken as an utterance of its own.
  virtual bool SpeaksHighlight(bool afterDraw) const {
    (void)afterDraw;
    return true;
  }
  // Whether this output speaks instead of the speech line on the screen.
  // One that only shows the words beside it leaves the line to the
  // student's screen reader.
  virtual bool ReplacesSpeechLine() const { return true; }
  // Whether what it is given reaches the student now: false while its
  // server or socket is gone (the speech line is then on the screen
  // instead). Never blocks.
  virtual bool Reachable() const { return true; }
  // Whether this output shows the model while a typing line waits (see
  // ModelAwaits); the echo of the keys typed into the line is then left out
  // of its utterances, since the model moving on says the same.
  virtual bool ShowsModel() const { return false; }

  // A typing line waits for its next key: `rest` (UTF-8) is the model from
  // the character expected next; empty when the line is over.
  virtual void ModelAwaits(std::string_view rest) { (void)rest; }
  // A pick list's highlighted item (UTF-8, as its utterance says it), told
  // before the utterance.
  virtual void HighlightedItem(std::string_view item) { (void)item; }
  // A sound cue sounded; `word` names it.
  virtual void Cue(std::string_view word) { (void)word; }
  // The student pressed a key.
  virtual void KeyPressed() {}
};

}  // namespace kq
