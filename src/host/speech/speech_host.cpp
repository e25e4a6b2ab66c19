#include "host/speech/speech_host.h"

#include <algorithm>

namespace kq {

SpeechHost::SpeechHost(Host& inner, SpeechOutput* output)
    : inner_(inner), output_(output) {}

VideoState SpeechHost::Shown(const VideoState& video) const {
  if (!windowOpen_) return video;
  VideoState v = video;
  auto& row = v.cells[0];
  if (output_) {
    row = savedRow_;
    v.cursorCol = savedCursorCol_;
    v.cursorRow = savedCursorRow_;
  } else {
    for (int i = 0; i < kScreenCols; ++i)
      if (!written_[i]) row[i] = Cell{' ', windowAttr_};
  }
  return v;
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
  VideoState v = Shown(video);
  inner_.PresentEndClear(v);
  Show(v);
}

void SpeechHost::BeforeHeard(const VideoState& video) {
  VideoState v = Shown(video);
  if (haveShown_ && v.cells == shown_.cells) return;
  if (haveShown_) {
    // Only the cells: a cursor moved on its own would be read out by a
    // screen reader that follows it.
    v.cursorCol = shown_.cursorCol;
    v.cursorRow = shown_.cursorRow;
    v.cursorShape = shown_.cursorShape;
  }
  inner_.Present(v);
  Show(v);
}

void SpeechHost::Heard(const VideoState& video, int col, int row,
                       std::string_view text, bool speechLine) {
  if (output_) {
    if (speechLine)
      utterances_.SayWords(text);
    else
      utterances_.Ordinary(col, row, text);
  } else if (speechLine && windowOpen_ && row == 1) {
    // Only the latest word: beside the one before, a reader that compares
    // screens may read both.
    written_.fill(false);
    if (text.find_first_of("\r\n") == std::string_view::npos) {
      for (int c = col; c < col + static_cast<int>(text.size()); ++c)
        if (c >= 1 && c <= kScreenCols) written_[c - 1] = true;
    }
  }
  VideoState v = Shown(video);
  inner_.Heard(v, col, row, text, speechLine);
  Show(v);
}

void SpeechHost::SpeechWindow(const VideoState& video, bool open) {
  if (open == windowOpen_) return;
  if (open) {
    if (output_) utterances_.SayBegins();
    savedRow_ = video.cells[0];
    // The window has already put the cursor on row 1: keep the one shown.
    const VideoState& cursorFrom = haveShown_ ? shown_ : video;
    savedCursorCol_ = cursorFrom.cursorCol;
    savedCursorRow_ = cursorFrom.cursorRow;
    const uint8_t a = video.At(1, 1).attr;
    windowAttr_ = static_cast<uint8_t>((a & 0xF0) + (a >> 4));
    written_.fill(false);
  } else if (output_) {
    utterances_.SayEnds();
  }
  windowOpen_ = open;
  inner_.SpeechWindow(Shown(video), open);
}

void SpeechHost::Highlighted(std::string_view text, bool afterDraw) {
  if (output_ && output_->SpeaksHighlight(afterDraw)) utterances_.Alone(text);
  inner_.Highlighted(text, afterDraw);
}

void SpeechHost::FlushSpeech() {
  if (!output_) return;
  std::vector<std::string> batch = utterances_.Take();
  if (!batch.empty()) output_->Speak(batch);
}

void SpeechHost::Wait(int64_t deadlineMs, KeySink& sink) {
  // Only a wait that may block ends an utterance: the kit's look for a
  // waiting key (a deadline of now) does not.
  if (deadlineMs < 0 || deadlineMs > inner_.NowMs()) FlushSpeech();
  inner_.Wait(deadlineMs, sink);
}

}  // namespace kq
