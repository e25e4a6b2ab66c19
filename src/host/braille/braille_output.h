// The heard stream on the student's braille display, through BRLTTY's
// BrlAPI (libbrlapi, loaded when this output is first opened): the display
// is taken for this program's terminal while it runs and shows what
// BrailleView decides, as text, so that the student's own braille table
// and contraction settings in BRLTTY apply. Text longer than the display
// is shown a piece at a time; the display's panning keys move through the
// pieces, and every other key stays BRLTTY's.
//
// Every BrlAPI call is made on a thread of its own, behind a slot holding
// the latest text, which the program's thread never waits on. BRLTTY gives
// the display back when the connection closes, which happens however the
// program ends.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/braille/braille_view.h"
#include "host/shared/speech_output.h"

namespace kq {

class BrailleOutput : public SpeechOutput {
 public:
  // How long Open waits for BRLTTY: its first connection after it starts
  // takes most of a second.
  static constexpr int kOpenWaitMs = 1500;

  // Connects to BRLTTY where BrlAPI's settings say (BRLAPI_HOST and
  // BRLAPI_AUTH, else its defaults) and takes the display for this
  // terminal. Null when that fails or takes too long; `error` then says
  // why.
  static std::unique_ptr<BrailleOutput> Open(std::string& error,
                                             int waitMs = kOpenWaitMs);

  // Whether a BrlAPI server may be there to open: BRLAPI_HOST names one, or
  // the local server's socket folder holds a socket. Without either no
  // BRLTTY serves this machine, and `auto` need not load libbrlapi.
  static bool ServerMayAnswer();

  ~BrailleOutput() override;
  void Speak(const std::vector<std::string>& utterances) override;
  bool ReplacesSpeechLine() const override { return false; }
  bool ShowsModel() const override { return true; }
  // False while BRLTTY is gone: it is looked for again every few seconds,
  // and the display taken back with the latest text when it answers.
  bool Reachable() const override;
  void ModelAwaits(std::string_view rest) override;
  void Cue(std::string_view word) override;
  void KeyPressed() override;
  void HighlightedItem(std::string_view item) override;
  // Lets the latest text reach the display, closes the connection (BRLTTY
  // shows the terminal again) and waits briefly for it. Safe to call
  // twice.
  void Close();

  // The display's width in cells.
  int Cells() const;

 private:
  struct Channel;
  explicit BrailleOutput(std::shared_ptr<Channel> channel);
  void Post();

  std::shared_ptr<Channel> channel_;
  BrailleView view_;
  bool closed_ = false;
};

}  // namespace kq
