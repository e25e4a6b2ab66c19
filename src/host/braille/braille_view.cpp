#include "host/braille/braille_view.h"

#include <algorithm>

namespace kq {
namespace {

// Two blank cells between utterances; a line break inside one is a blank.
constexpr std::string_view kUtteranceGap = "  ";

bool Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

bool BrailleView::Show(BrailleText text) {
  if (text == shown_) return false;
  shown_ = std::move(text);
  return true;
}

void BrailleView::Highlight(std::string_view item) { highlight_ = item; }

bool BrailleView::Utterances(const std::vector<std::string>& batch,
                             int64_t nowMs) {
  std::vector<std::string> ordered;
  for (const std::string& u : batch)
    if (!u.empty()) ordered.push_back(u);
  if (!highlight_.empty()) {
    for (size_t i = 1; i < ordered.size(); ++i)
      if (ordered[i] == highlight_) {
        std::rotate(ordered.begin(), ordered.begin() + i,
                    ordered.begin() + i + 1);
        break;
      }
    highlight_.clear();
  }
  std::string words;
  for (const std::string& u : ordered) {
    if (!words.empty()) words += kUtteranceGap;
    for (char c : u) words += c == '\n' ? ' ' : c;
  }
  if (words.empty()) return false;
  const bool join = wordsShowing_ && !keySinceWords_ &&
                    nowMs - wordsAt_ < kJoinMs && !shown_.text.empty();
  std::string text;
  if (join) {
    // After cue words alone, one blank, as before any words.
    text = shown_.text + (shown_.text == cues_ ? std::string(" ")
                                              : std::string(kUtteranceGap)) +
           words;
  } else {
    text = cues_;
    if (!text.empty()) text += ' ';
    text += words;
  }
  if (!CueHolds(nowMs)) cues_.clear();
  if (text.size() > kMaxText) {
    size_t cut = kMaxText;
    while (cut > 0 && Continuation(text[cut])) --cut;
    text.resize(cut);
  }
  wordsShowing_ = true;
  keySinceWords_ = false;
  wordsAt_ = nowMs;
  return Show({text, 0});
}

bool BrailleView::Cue(std::string_view word, int64_t nowMs) {
  if (word.empty()) return false;
  if (!CueHolds(nowMs) && keySinceWords_) cues_.clear();
  if (!cues_.empty()) cues_ += ' ';
  cues_ += word;
  cueAt_ = nowMs;
  wordsShowing_ = true;
  keySinceWords_ = false;
  wordsAt_ = nowMs;
  return Show({cues_, 0});
}

bool BrailleView::Model(std::string_view rest, int64_t nowMs) {
  if (rest.empty() || wordsShowing_) return false;
  if (!CueHolds(nowMs)) cues_.clear();
  return Show({std::string(rest), 1});
}

void BrailleView::KeyPressed(int64_t nowMs) {
  keySinceWords_ = true;
  // A cue's word stays through keys until its time is over.
  if (CueHolds(nowMs)) return;
  wordsShowing_ = false;
  cues_.clear();
}

size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (char c : text)
    if (!Continuation(c)) ++n;
  return n;
}

std::vector<std::string> BraillePieces(std::string_view text, size_t cells) {
  std::vector<std::string> pieces;
  if (cells == 0) return {std::string(text)};
  size_t at = 0;
  while (at < text.size()) {
    // The byte offsets of the first `cells` characters from `at`.
    size_t end = at, count = 0, lastSpaceEnd = 0;
    while (end < text.size() && count < cells) {
      ++end;
      while (end < text.size() && Continuation(text[end])) ++end;
      ++count;
      if (text[end - 1] == ' ') lastSpaceEnd = end;
    }
    // Break after the last space, unless the rest fits or the next
    // character is a space anyway.
    if (end < text.size() && text[end] != ' ' && lastSpaceEnd > at)
      end = lastSpaceEnd;
    pieces.emplace_back(text.substr(at, end - at));
    at = end;
    while (at < text.size() && text[at] == ' ' && !pieces.back().empty() &&
           pieces.back().back() != ' ')
      ++at;  // the space that ended the piece
  }
  if (pieces.empty()) pieces.emplace_back();
  return pieces;
}

}  // namespace kq
