#include "host/braille/braille_view.h"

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

bool BrailleView::Utterances(const std::vector<std::string>& batch) {
  std::string text = cues_;
  for (const std::string& u : batch) {
    if (u.empty()) continue;
    if (!text.empty()) text += text == cues_ ? " " : kUtteranceGap;
    for (char c : u) text += c == '\n' ? ' ' : c;
  }
  cues_.clear();
  if (text.empty()) return false;
  wordsShowing_ = true;
  return Show({text, 0});
}

bool BrailleView::Cue(std::string_view word) {
  if (word.empty()) return false;
  if (!cues_.empty()) cues_ += ' ';
  cues_ += word;
  wordsShowing_ = true;
  return Show({cues_, 0});
}

bool BrailleView::Model(std::string_view rest) {
  if (rest.empty() || wordsShowing_) return false;
  return Show({std::string(rest), 1});
}

void BrailleView::KeyPressed() {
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
