#include "host/speech/utterances.h"

#include <algorithm>
#include <cstdint>

#include "host/shared/cp437.h"

namespace kq {

namespace {

// Leader dots (a name, a row of dots, its figure) are read by screen
// readers as "43 dot" or trip their text filters; a run this long is a
// pause between the two ends instead, which a speaker makes of a comma.
constexpr size_t kLeaderDots = 3;

// Whether the text already ends in a mark a speaker pauses at.
bool EndsInPause(const std::string& text) {
  return !text.empty() &&
         std::string_view(",;:.!?").find(text.back()) != std::string_view::npos;
}

}  // namespace

std::string SpokenText(std::string_view cp437) {
  std::string out;
  bool space = false;  // a space is due before the next character
  bool lineBreak = false;
  bool pause = false;  // leader dots: a comma is due before the next one
  for (size_t i = 0; i < cp437.size(); ++i) {
    const auto byte = static_cast<uint8_t>(cp437[i]);
    if (byte == '\r' || byte == '\n') {
      if (!out.empty()) lineBreak = true;
      space = pause = false;
      continue;
    }
    if (byte == ' ' || byte == '\t' || byte == 0) {
      if (!out.empty() && !lineBreak) space = true;
      continue;
    }
    if (byte < 32 || byte == 127) continue;
    if (byte == '.') {
      const size_t end =
          std::min(cp437.find_first_not_of('.', i), cp437.size());
      if (end - i >= kLeaderDots) {
        // Nothing to pause after at the start of a line.
        if (!out.empty() && !lineBreak) pause = true;
        space = false;
        i = end - 1;
        continue;
      }
    }
    if (lineBreak) {
      out += '\n';
    } else if (pause) {
      if (!EndsInPause(out)) out += ',';
      out += ' ';
    } else if (space) {
      out += ' ';
    }
    lineBreak = space = pause = false;
    out += Cp437ToUtf8(byte);
  }
  return out;
}

void UtteranceBuilder::Ordinary(int col, int row, std::string_view text) {
  if (text.empty()) return;
  if (!run_.empty() && (col != runCol_ || row != runRow_)) run_ += '\n';
  run_ += text;
  // Where a write that follows on would begin: only known for a write that
  // stays on its row.
  runCol_ = -1;
  if (text.find_first_of("\r\n\b") == std::string_view::npos) {
    runCol_ = col + static_cast<int>(text.size());
    runRow_ = row;
  }
}

void UtteranceBuilder::EndRun() {
  std::string spoken = SpokenText(run_);
  if (!spoken.empty()) done_.push_back(std::move(spoken));
  run_.clear();
}

void UtteranceBuilder::SayBegins() {
  if (inSay_) SayEnds();
  EndRun();
  inSay_ = true;
  say_.clear();
}

void UtteranceBuilder::SayWords(std::string_view text) {
  // A line end in the speech window only starts a fresh row: a word break.
  for (char c : text) say_ += (c == '\r' || c == '\n') ? ' ' : c;
}

void UtteranceBuilder::SayEnds() {
  if (!inSay_) return;
  inSay_ = false;
  std::string spoken = SpokenText(say_);
  for (char& c : spoken)
    if (c == '\n') c = ' ';
  if (!spoken.empty()) done_.push_back(std::move(spoken));
  say_.clear();
}

void UtteranceBuilder::Alone(std::string_view text) {
  EndRun();
  std::string spoken = SpokenText(text);
  if (!spoken.empty()) done_.push_back(std::move(spoken));
}

std::vector<std::string> UtteranceBuilder::Take() {
  if (!inSay_) EndRun();
  std::vector<std::string> out;
  out.swap(done_);
  return out;
}

}  // namespace kq
