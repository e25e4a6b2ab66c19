// The heard stream cut into utterances, for a speech output that speaks
// instead of the screen: each Say is one utterance (its words joined by
// single spaces), and each run of other heard writes is one utterance that
// ends when the program next waits. The text is UTF-8, with a line break
// between writes that do not follow on from each other.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kq {

class UtteranceBuilder {
 public:
  // A heard write outside the speech window: `text` (code page 437) was
  // written starting at (col, row).
  void Ordinary(int col, int row, std::string_view text);
  // A Say begins, takes words (code page 437) and ends; an ordinary run
  // before it is an utterance of its own.
  void SayBegins();
  void SayWords(std::string_view text);
  void SayEnds();
  // Text (code page 437) that is an utterance by itself; an ordinary run
  // before it is one of its own.
  void Alone(std::string_view text);
  // The program waits: the utterances finished since the last call, in
  // order (an open ordinary run is finished now; an open Say is not).
  std::vector<std::string> Take();

 private:
  void EndRun();

  std::vector<std::string> done_;
  std::string run_;
  int runCol_ = 0, runRow_ = 0;  // where the next write would follow on
  std::string say_;
  bool inSay_ = false;
};

// Code page 437 text as UTF-8: line ends become line breaks, tabs spaces,
// other control characters are dropped; runs of spaces become one, each
// line is trimmed and empty lines go. A run of three or more dots (leader
// dots) between two words becomes a comma and a space, a pause; at either
// end of a line it goes.
std::string SpokenText(std::string_view cp437);

}  // namespace kq
