// A host in front of the terminal host that decides where the heard stream
// goes, so that no part of the program needs to know. The program is
// attached to it both as its host and as its observer of what is heard;
// it shows the screen on the host behind it and passes what is heard on
// to the observer behind it, if any.
//
// Each output (a voice, a braille display) gets the utterances of the heard
// stream (see utterances.h) when the program next waits, along with the
// sound cues, the typing line's model and the student's key presses.
//
// With a speech output that speaks instead of the screen, each utterance of the
// heard stream (see utterances.h) goes to it when the program next waits, and
// the speech window is never drawn: row 1 and the cursor stay on the display as
// they were when it opened. Without one, the speech line is drawn on the
// display as a cleared row in the window's invisible colour that shows
// only the word just written (video memory keeps what the program wrote
// there), so that a screen reader that compares screens finds each word
// alone. Either way, changes made before a heard write reach the display
// before it. A pick list's highlighted item is an utterance of its own when
// the output speaks it; on the screen it is left to the screen reader.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "host/shared/speech_output.h"
#include "host/speech/utterances.h"
#include "host_interface/heard_observer.h"
#include "host_interface/host_in_front.h"

namespace kq {

class SpeechHost : public HostInFront, public HeardObserver {
 public:
  // `output` null: the speech line on the screen. `next` (if any) is told
  // what is heard after this host, with the screen as it is shown.
  SpeechHost(Host& inner, SpeechOutput* output, HeardObserver* next = nullptr);
  // Any number of outputs; the speech line is on the screen unless one of
  // them replaces it.
  SpeechHost(Host& inner, std::vector<SpeechOutput*> outputs,
             HeardObserver* next = nullptr);

  // What is found only when first needed, since looking for the student's
  // screen reader takes a while: the outputs, and whether the words go
  // over row 1 (see SetWordsOverRow).
  struct Found {
    std::vector<SpeechOutput*> outputs;
    bool wordsOverRow = false;
    bool rowOneBlankAfter = false;
  };
  // The outputs are found by `find` after the first screen is shown and
  // before the first word is said: at the first wait that may block (the
  // program shows the screen before it), or at the first thing heard if
  // that comes before. The display takes the screen first (AwaitShown),
  // so that the look never holds it up on its way.
  SpeechHost(Host& inner, std::function<Found()> find,
             HeardObserver* next = nullptr);

  // On the screen, the words are shown over row 1 as it was instead of on
  // a cleared row, so that putting the row back changes only the cells
  // they covered (for a reader that speaks every change of text, as Orca
  // does).
  void SetWordsOverRow(bool on) { wordsOverRow_ = on; }

  // On the screen, row 1 stays blank after words on the cleared row until
  // the program changes row 1, instead of coming back as it was, for a
  // reader that reads a changed row of the screen whole (Fenrir): it would
  // read row 1 again after every announcement (a frame's title after each
  // word of a drill).
  void SetRowOneBlankAfter(bool on) { blankAfter_ = on; }

  // ---- Host.
  void Present(const VideoState& video) override;
  void PresentEndClear(const VideoState& video) override;
  void Wait(int64_t deadlineMs, KeySink& sink) override;

  // ---- HeardObserver.
  void BeforeHeard(const VideoState& video) override;
  void Heard(const VideoState& video, int col, int row, std::string_view text,
             bool speechLine) override;
  void SpeechWindow(const VideoState& video, bool open) override;
  void Highlighted(std::string_view text, bool afterDraw) override;
  void AwaitingModelKey(std::string_view model, size_t next) override;
  void CueSounded(std::string_view word) override;

  // Hands what is still pending to the output (at the end of the run).
  void FlushSpeech();

  // Told when the speech line moves to the screen (true: the output is
  // gone) and back to the output, so that the words get their pause on
  // the screen only.
  void OnSpeechLineMoved(std::function<void(bool onScreen)> moved) {
    lineMoved_ = std::move(moved);
  }

  // Said through the outputs once when a speech output that was gone
  // (the speech line on the screen meanwhile) is back.
  static constexpr const char* kSpeechBack = "Speech is back.";
  // Said through the speech when a braille display beside it is lost, and
  // when it is back.
  static constexpr const char* kBrailleLost = "Braille display lost.";
  static constexpr const char* kBrailleBack = "Braille display back.";

 private:
  void AddOutputs(const std::vector<SpeechOutput*>& outputs);
  // Finds the outputs, once, when they are first needed.
  void Settle() {
    if (find_) Find();
  }
  // The same once the display has taken the screen shown (waited for
  // until `deadlineMs` at most).
  void SettleAfterShown(int64_t deadlineMs) {
    if (!find_) return;
    inner_.AwaitShown(deadlineMs);
    Find();
  }
  void Find();
  // `video` as the display should show it.
  VideoState Shown(const VideoState& video) const;
  // With the speech window's row 1 as it stands.
  VideoState ShownWindow(const VideoState& video) const;
  // Row 1 as the program has it, under the speech window if that is open.
  const std::array<Cell, kScreenCols>& ProgramRowOne(
      const VideoState& video) const;
  void Show(const VideoState& shown);

  // Each output cuts its own utterances: they differ in what they leave
  // out (highlighted items, the echo of typing).
  struct Listener {
    SpeechOutput* output;
    UtteranceBuilder utterances;
    bool reachable;  // as last looked
  };

  HeardObserver& next_;
  std::function<Found()> find_;
  std::vector<Listener> listeners_;
  std::vector<SpeechOutput*> outputs_;  // the same, for the key watch
  // An output replaces the speech line: one is there, and reachable (as
  // last looked, while no speech window was open).
  bool speaks_ = false;
  bool replacing_ = false;  // there is such an output at all
  std::function<void(bool)> lineMoved_;
  // Looks whether the replacing outputs are reachable, between windows.
  void LookAtOutputs();
  bool modelWaiting_ = false;           // a typing line is waiting for keys
  bool wordsOverRow_ = false;
  bool blankAfter_ = false;
  // Over row 1, how long new text stands before a row of words: a terminal
  // reports what it has drawn about every 15 ms.
  static constexpr int kRowLeadMs = 30;
  std::vector<KeyEvent> held_;  // keys that came meanwhile

  bool windowOpen_ = false;
  // With an output: row 1 and the cursor as they were when the window
  // opened. On the screen: the window's colour and the columns of the
  // latest word.
  std::array<Cell, kScreenCols> savedRow_{};
  int savedCursorCol_ = 1, savedCursorRow_ = 1;
  uint8_t windowAttr_ = 0;
  std::array<bool, kScreenCols> written_{};
  // Over row 1: the cells that words have covered stay blank until the
  // program changes row 1 (`coveredUnder_` is the row they covered), since
  // Orca speaks the row's own text coming back after every announcement
  // (a frame's line of box characters, after each typed key); blanks
  // coming back are not spoken. On the cleared row with `blankAfter_`, the
  // words cover the whole row.
  std::array<bool, kScreenCols> covered_{};
  std::array<Cell, kScreenCols> coveredUnder_{};

  VideoState shown_;  // what was last handed to the inner host
  bool haveShown_ = false;
};

}  // namespace kq
