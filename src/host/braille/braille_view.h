// What the braille display shows, decided on the program's thread from the
// heard stream: the latest utterances (a new batch replaces the last, as
// speech does), the words of the sound cues that sounded since then in
// front of them, and, while a typing line waits and no words are showing,
// the model from the character to type next with the cursor (dots 7 and 8)
// on it. Words show until the student's next key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kq {

struct BrailleText {
  std::string text;  // UTF-8
  int cursor = 0;    // 1-based character position in `text`; 0 for none
  bool operator==(const BrailleText&) const = default;
};

class BrailleView {
 public:
  // Each returns whether what is shown changed.
  bool Utterances(const std::vector<std::string>& batch);
  bool Cue(std::string_view word);
  bool Model(std::string_view rest);  // empty: the line is over
  void KeyPressed();

  const BrailleText& Shown() const { return shown_; }

 private:
  bool Show(BrailleText text);

  BrailleText shown_;
  std::string cues_;  // cue words since the last batch or key
  bool wordsShowing_ = false;
};

// `text` (UTF-8) in pieces of at most `cells` characters for a display of
// that width, each ending after its last space where it has one, so that
// panning splits no word that fits. Never empty: a blank text is one empty
// piece.
std::vector<std::string> BraillePieces(std::string_view text, size_t cells);

// The number of characters (code points) in UTF-8 `text`.
size_t Utf8Length(std::string_view text);

}  // namespace kq
