// What the braille display shows, decided on the program's thread from the
// heard stream: the latest utterances, the words of the sound cues that
// sounded since then in front of them, and, while a typing line waits and
// no words are showing, the model from the character to type next with the
// cursor (dots 7 and 8) on it. Words show until the student's next key.
//
// What changed comes first: of a list drawn with its header, the
// highlighted item leads. A batch that follows the one showing within a
// moment and with no key between (the announcements of one screen, said
// one after another on the screen's speech line) is joined after it, so
// that each can be read and panned to; otherwise it replaces it, as speech
// does. A cue's word stays in front of what follows for at least as long
// as a finger needs to find and read it, keys or not.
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
  // Within this of the batch before, with no key between, a batch is
  // joined to it.
  static constexpr int64_t kJoinMs = 2000;
  // How long a cue's word stays at the least: about the time a reader of
  // braille needs to bring a finger to the display and read a word of five
  // letters at beginner's speed (two or three characters a second).
  static constexpr int64_t kCueDwellMs = 2500;
  // Joined text is cut at this many bytes.
  static constexpr size_t kMaxText = 4000;

  // Each returns whether what is shown changed; `nowMs` is any monotonic
  // clock in milliseconds.
  bool Utterances(const std::vector<std::string>& batch, int64_t nowMs);
  bool Cue(std::string_view word, int64_t nowMs);
  bool Model(std::string_view rest, int64_t nowMs);  // empty: line over
  void KeyPressed(int64_t nowMs);
  // The highlighted item of a list (UTF-8): when the next batch holds it,
  // it leads.
  void Highlight(std::string_view item);

  const BrailleText& Shown() const { return shown_; }

 private:
  bool Show(BrailleText text);

  bool CueHolds(int64_t nowMs) const {
    return !cues_.empty() && nowMs - cueAt_ < kCueDwellMs;
  }

  BrailleText shown_;
  std::string cues_;  // cue words not yet gone from the display
  int64_t cueAt_ = 0;
  std::string highlight_;
  bool wordsShowing_ = false;
  bool keySinceWords_ = true;
  int64_t wordsAt_ = 0;  // when the batch showing came
};

// `text` (UTF-8) in pieces of at most `cells` characters for a display of
// that width, each ending after its last space where it has one, so that
// panning splits no word that fits. Never empty: a blank text is one empty
// piece.
std::vector<std::string> BraillePieces(std::string_view text, size_t cells);

// The number of characters (code points) in UTF-8 `text`.
size_t Utf8Length(std::string_view text);

}  // namespace kq
