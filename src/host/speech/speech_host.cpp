#include "host/speech/speech_host.h"

#include <algorithm>

#include "host/shared/cp437.h"

namespace kq {

namespace {

// Passes the events on, telling the outputs of each key press first.
class PressWatch : public KeySink {
 public:
  PressWatch(KeySink& sink, const std::vector<SpeechOutput*>& outputs)
      : sink_(sink), outputs_(outputs) {}
  void OnKeyEvent(const KeyEvent& event) override {
    if (event.action == KeyAction::Press)
      for (SpeechOutput* out : outputs_) out->KeyPressed();
    sink_.OnKeyEvent(event);
  }

 private:
  KeySink& sink_;
  const std::vector<SpeechOutput*>& outputs_;
};

// Keeps the keys that come for later.
class HeldKeys : public KeySink {
 public:
  explicit HeldKeys(std::vector<KeyEvent>& held) : held_(held) {}
  void OnKeyEvent(const KeyEvent& event) override { held_.push_back(event); }

 private:
  std::vector<KeyEvent>& held_;
};

// Behind a speech host with no observer of its own: nobody.
HeardObserver noOneBehind;

}  // namespace

SpeechHost::SpeechHost(Host& inner, SpeechOutput* output, HeardObserver* next)
    : SpeechHost(inner,
                 output ? std::vector<SpeechOutput*>{output}
                        : std::vector<SpeechOutput*>{},
                 next) {}

SpeechHost::SpeechHost(Host& inner, std::vector<SpeechOutput*> outputs,
                       HeardObserver* next)
    : HostInFront(inner), next_(next ? *next : noOneBehind) {
  AddOutputs(outputs);
}

SpeechHost::SpeechHost(Host& inner, std::function<Found()> find,
                       HeardObserver* next)
    : HostInFront(inner),
      next_(next ? *next : noOneBehind),
      find_(std::move(find)) {}

void SpeechHost::AddOutputs(const std::vector<SpeechOutput*>& outputs) {
  for (SpeechOutput* out : outputs) {
    if (!out) continue;
    listeners_.push_back({out, {}, true});
    outputs_.push_back(out);
    if (out->ReplacesSpeechLine()) replacing_ = true;
  }
  speaks_ = replacing_;
  LookAtOutputs();
}

void SpeechHost::LookAtOutputs() {
  if (windowOpen_) return;
  // A display beside the speech that went (or came back) is said through
  // the speech, where there is some.
  for (Listener& l : listeners_) {
    if (l.output->ReplacesSpeechLine()) continue;
    const bool reachable = l.output->Reachable();
    if (reachable == l.reachable) continue;
    l.reachable = reachable;
    FlushSpeech();
    for (SpeechOutput* out : outputs_)
      if (out->ReplacesSpeechLine())
        out->Speak({reachable ? kBrailleBack : kBrailleLost});
  }
  if (!replacing_) return;
  bool reachable = false;
  for (SpeechOutput* out : outputs_)
    if (out->ReplacesSpeechLine() && out->Reachable()) reachable = true;
  if (reachable == speaks_) return;
  speaks_ = reachable;
  if (lineMoved_) lineMoved_(!reachable);
  if (!reachable) return;
  // Back: said once, after whatever was pending.
  FlushSpeech();
  for (SpeechOutput* out : outputs_) out->Speak({kSpeechBack});
}

void SpeechHost::Find() {
  const std::function<Found()> find = std::move(find_);
  find_ = nullptr;
  const Found found = find();
  AddOutputs(found.outputs);
  wordsOverRow_ = found.wordsOverRow;
  blankAfter_ = found.rowOneBlankAfter;
}

VideoState SpeechHost::ShownWindow(const VideoState& video) const {
  if (!windowOpen_) return video;
  VideoState v = video;
  auto& row = v.cells[0];
  // A Fenrir that reads the screen reads the row a cursor moving on its own
  // lands on ("blank" for the cleared row) and the letter under it, cutting
  // short what it was saying, and takes text ending where the cursor
  // stopped for typing: the cursor stays where it was.
  if (speaks_ || blankAfter_) {
    v.cursorCol = savedCursorCol_;
    v.cursorRow = savedCursorRow_;
  }
  if (speaks_) {
    row = savedRow_;
  } else {
    for (int i = 0; i < kScreenCols; ++i)
      if (!written_[i])
        row[i] = wordsOverRow_ ? savedRow_[i] : Cell{' ', windowAttr_};
  }
  return v;
}

VideoState SpeechHost::Shown(const VideoState& video) const {
  VideoState v = ShownWindow(video);
  if (!(wordsOverRow_ || blankAfter_) || speaks_ ||
      ProgramRowOne(video) != coveredUnder_)
    return v;
  for (int i = 0; i < kScreenCols; ++i)
    if (covered_[i] && !(windowOpen_ && written_[i]))
      v.cells[0][i].ch = ' ';
  return v;
}

const std::array<Cell, kScreenCols>& SpeechHost::ProgramRowOne(
    const VideoState& video) const {
  return windowOpen_ ? savedRow_ : video.cells[0];
}

void SpeechHost::Show(const VideoState& shown) {
  shown_ = shown;
  haveShown_ = true;
}

void SpeechHost::Present(const VideoState& video) {
  VideoState v = Shown(video);
  inner_.Present(v);
  Show(v);
}

void SpeechHost::PresentEndClear(const VideoState& video) {
  Settle();
  VideoState v = Shown(video);
  inner_.PresentEndClear(v);
  Show(v);
}

void SpeechHost::BeforeHeard(const VideoState& video) {
  if (find_) {
    // Words before any wait: the screen as it stands goes out before the
    // look (no speech window is open before it).
    Present(video);
    SettleAfterShown(-1);
  }
  VideoState v = Shown(video);
  next_.BeforeHeard(v);
  if (haveShown_ && v.cells == shown_.cells) return;
  bool textChanged = !haveShown_;
  if (haveShown_) {
    // Only the cells: a cursor moved on its own would be read out by a
    // screen reader that follows it.
    v.cursorCol = shown_.cursorCol;
    v.cursorRow = shown_.cursorRow;
    v.cursorShape = shown_.cursorShape;
    for (int r = 0; r < kScreenRows && !textChanged; ++r)
      for (int c = 0; c < kScreenCols && !textChanged; ++c)
        textChanged = v.cells[r][c].ch != shown_.cells[r][c].ch;
  }
  inner_.Present(v);
  Show(v);
  // Over row 1, a row of words that came together with other new text
  // would be reported with it: that text gets a moment on its own first.
  // Only the cursor or colours changed (a typed key's echo), the row
  // follows at once, before the reader says the key.
  if (wordsOverRow_ && windowOpen_ && textChanged) {
    HeldKeys hold(held_);
    inner_.Wait(inner_.NowMs() + kRowLeadMs, hold);
  }
}

void SpeechHost::Heard(const VideoState& video, int col, int row,
                       std::string_view text, bool speechLine) {
  Settle();
  for (Listener& l : listeners_) {
    if (speechLine)
      l.utterances.SayWords(text);
    else if (!(modelWaiting_ && l.output->ShowsModel()))
      l.utterances.Ordinary(col, row, text);
  }
  if (!speaks_ && speechLine && windowOpen_ && row == 1) {
    // Only the latest word: beside the one before, a reader that compares
    // screens may read both.
    written_.fill(false);
    if (text.find_first_of("\r\n") == std::string_view::npos) {
      for (int c = col; c < col + static_cast<int>(text.size()); ++c)
        if (c >= 1 && c <= kScreenCols) written_[c - 1] = true;
    }
    if (wordsOverRow_ || blankAfter_) {
      // A row of the program's that was not covered before starts afresh.
      if (savedRow_ != coveredUnder_) {
        covered_.fill(false);
        coveredUnder_ = savedRow_;
      }
      for (int i = 0; i < kScreenCols; ++i)
        if (written_[i] || !wordsOverRow_) covered_[i] = true;
    }
  }
  // The kit shows the screen right after.
  next_.Heard(Shown(video), col, row, text, speechLine);
}

void SpeechHost::SpeechWindow(const VideoState& video, bool open) {
  Settle();
  if (open == windowOpen_) return;
  if (open) {
    LookAtOutputs();
    for (Listener& l : listeners_) l.utterances.SayBegins();
    savedRow_ = video.cells[0];
    // The window has already put the cursor on row 1: keep the one shown.
    const VideoState& cursorFrom = haveShown_ ? shown_ : video;
    savedCursorCol_ = cursorFrom.cursorCol;
    savedCursorRow_ = cursorFrom.cursorRow;
    const uint8_t a = video.At(1, 1).attr;
    windowAttr_ = static_cast<uint8_t>((a & 0xF0) + (a >> 4));
    written_.fill(false);
  } else {
    for (Listener& l : listeners_) l.utterances.SayEnds();
  }
  windowOpen_ = open;
  next_.SpeechWindow(Shown(video), open);
}

void SpeechHost::Highlighted(std::string_view text, bool afterDraw) {
  Settle();
  const std::string item = SpokenText(text);
  for (Listener& l : listeners_) {
    if (!l.output->SpeaksHighlight(afterDraw)) continue;
    l.output->HighlightedItem(item);
    l.utterances.Alone(text);
  }
  next_.Highlighted(text, afterDraw);
}

void SpeechHost::AwaitingModelKey(std::string_view model, size_t next) {
  Settle();
  // What was said before the wait (the line's announcement, the help after
  // a wrong key) comes first, so that an output showing the model knows
  // it has words showing.
  FlushSpeech();
  modelWaiting_ = !model.empty();
  std::string rest;
  for (size_t i = next; i < model.size(); ++i)
    rest += Cp437ToUtf8(static_cast<uint8_t>(model[i]));
  for (Listener& l : listeners_) l.output->ModelAwaits(rest);
  next_.AwaitingModelKey(model, next);
}

void SpeechHost::CueSounded(std::string_view word) {
  Settle();
  // What was said before the cue reaches the outputs before it.
  FlushSpeech();
  for (Listener& l : listeners_) l.output->Cue(word);
  next_.CueSounded(word);
}

void SpeechHost::FlushSpeech() {
  for (Listener& l : listeners_) {
    std::vector<std::string> batch = l.utterances.Take();
    if (!batch.empty()) l.output->Speak(batch);
  }
}

void SpeechHost::Wait(int64_t deadlineMs, KeySink& sink) {
  if (!held_.empty()) {
    // Keys that came while a row waited go first, as if just arrived.
    std::vector<KeyEvent> keys;
    keys.swap(held_);
    PressWatch watch(sink, outputs_);
    for (const KeyEvent& e : keys) watch.OnKeyEvent(e);
    return;
  }
  const int64_t now = inner_.NowMs();
  // Only a wait that may block ends an utterance: the kit's look for a
  // waiting key (a deadline of now) does not. The program shows the screen
  // before such a wait, so the outputs can be found now.
  if (deadlineMs < 0 || deadlineMs > now) {
    SettleAfterShown(deadlineMs);
    FlushSpeech();
    LookAtOutputs();
  }
  if (outputs_.empty()) return inner_.Wait(deadlineMs, sink);
  PressWatch watch(sink, outputs_);
  inner_.Wait(deadlineMs, watch);
}

}  // namespace kq
