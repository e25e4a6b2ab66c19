#include "screen/speech_line.h"

#include <string>
#include <vector>

#include "kit/crt.h"
#include "kit/windows.h"
#include "screen/windows_boxes.h"
#include "state/presentation.h"

namespace kq {

namespace {

struct PunctuationEntry {
  uint8_t ch;
  std::string_view name;
  bool speak;
};

constexpr PunctuationEntry kPunctuationNames[] = {
    {' ', "space", true},         {',', "comma", true},
    {'.', "dot", true},           {'\'', "tick", true},
    {'"', "quote", true},         {':', "colon", true},
    {';', "cemi", true},          {'?', "question", true},
    {'!', "bang", true},          {'(', "left", true},
    {')', "right", true},         {'$', "dollar", true},
    {'&', "and", true},           {'*', "star", true},
    {'+', "plus", true},          {'-', "dash", true},
    {'/', "slash", true},         {'%', "percent", true},
    {'<', "less", true},          {'=', "equals", true},
    {'>', "greater", true},       {'[', "left bracket", true},
    {']', "right bracket", true}, {'#', "number", true},
    {'\\', "back slash", true},   {'@', "at", true},
    {'^', "caret", true},         {'_', "line", true},
    {'`', "accent", true},        {'{', "left brace", true},
    {'|', "bar", true},           {'}', "right brace", true},
    {'~', "tilda", true},
};

CharSet Range(uint8_t first, uint8_t last) {
  CharSet s;
  for (int c = first; c <= last; ++c) s.set(c);
  return s;
}

// The window depth at which the speech window stands, 0 when it is closed.
int speechWindowLevel = 0;

bool Speakable(uint8_t ch, bool names, const CharSet& exceptions) {
  if (!names || Contains(exceptions, ch)) return false;
  int index = PunctuationIndex(ch);
  return index > 0 && kPunctuationNames[index - 1].speak;
}

void CloseSpeechLine() { CloseTopWindow(); }

void SpeechPause() {
  const int pauseMs = CurrentPresentation().speechWordPauseMs;
  if (pauseMs > 0) kit::WaitForKeyUntil(kit::NowMs() + pauseMs);
}

// Before the first of whole rows, no pause here: the host that shows them
// over row 1 gives new text drawn before them its moment itself, and only
// when there is some, so that a word said after a typed key reaches Orca
// before the key's echo (which would hold it back until the next key
// silences both).
void LeadPause() {
  if (!CurrentPresentation().speechLineWholeRows) SpeechPause();
}

// Columns of row 1, first to last.
struct Stretch {
  int first, last;
  int Width() const { return last - first + 1; }
};

// Whole rows go where row 1 holds the widest stretch of blanks and
// box-drawing characters (column 80 left out: writing there scrolls the
// one-row window), so that putting the row back afterwards brings back
// nothing a synthesizer says. Where that stretch is narrow, they take the
// row from column 1.
Stretch QuietStretch() {
  constexpr int kNarrowest = 30;
  Stretch best{1, 0};
  int start = 0;
  for (int col = 1; col < kScreenCols; ++col) {
    const uint8_t ch = kit::ReadCharAt(col, 1);
    if (ch != ' ' && ch != 0 && (ch < 0xB0 || ch > 0xDF)) {
      start = 0;
      continue;
    }
    if (start == 0) start = col;
    if (col - start + 1 > best.Width()) best = {start, col};
  }
  if (best.Width() < kNarrowest) best = {1, kScreenCols - 1};
  return best;
}

// The words gathered into rows of at most `width` columns, with one space
// between words and none after the last, so that the row ends at the
// cursor. A row of one character gets kUnsaidBlank after it, so that it
// never looks like the echo of a key.
std::vector<std::string> WholeRows(const std::vector<std::string>& words,
                                   int width) {
  std::vector<std::string> rows;
  std::string row;
  for (const std::string& word : words) {
    if (!row.empty() &&
        static_cast<int>(row.size() + word.size()) + 1 > width) {
      rows.push_back(row);
      row.clear();
    }
    if (!row.empty()) row += ' ';
    row += word.substr(0, width);
  }
  if (!row.empty()) rows.push_back(row);
  for (std::string& r : rows)
    if (r.size() == 1) r += kUnsaidBlank;
  return rows;
}

// Writes the rows one after another over the same stretch of a fresh line,
// until a key waits. Over row 1, a row shorter than the one before is
// filled out to its length with kUnsaidBlank, so that the change the
// terminal reports (the blanks left over the row before's tail too) still
// ends at the cursor; on the cleared line, the rows go from column 1.
void SpeakRows(const std::vector<std::string>& words) {
  const bool cleared = CurrentPresentation().speechLineClearedRows;
  const Stretch stretch =
      cleared ? Stretch{1, kScreenCols - 1} : QuietStretch();
  const std::vector<std::string> rows = WholeRows(words, stretch.Width());
  size_t before = 0;
  for (size_t i = 0; i < rows.size() && !kit::KeyPressed(); ++i) {
    if (i > 0) kit::Write("\r\n");
    kit::GotoXY(stretch.first, 1);
    std::string row = rows[i];
    if (!cleared && row.size() < before)
      row.append(before - row.size(), kUnsaidBlank);
    kit::Write(row);
    before = row.size();
    SpeechPause();
  }
}

}  // namespace

const CharSet Alphanumerics =
    Range('0', '9') | Range('A', 'Z') | Range('a', 'z');
const CharSet PunctuationMarks =
    Range(32, 47) | Range(58, 64) | Range(91, 96) | Range(123, 126);
const CharSet Capitals = Range('A', 'Z');

int PunctuationIndex(uint8_t ch) {
  int index = 1;
  for (const PunctuationEntry& e : kPunctuationNames) {
    if (e.ch == ch) return index;
    ++index;
  }
  return 0;
}

std::string_view PunctuationName(uint8_t ch) {
  int index = PunctuationIndex(ch);
  return index > 0 ? kPunctuationNames[index - 1].name : std::string_view{};
}

void OpenSpeechLine() {
  // Foreground and background both become the background of the top-left
  // cell, so the words cannot be seen on a row of that colour.
  const uint8_t a = kit::ReadAttrAt(1, 1);
  kit::WindowSpec spec;
  spec.x1 = 1;
  spec.y1 = 1;
  spec.x2 = kScreenCols;
  spec.y2 = 1;
  spec.framed = false;
  spec.clearOnOpen = false;
  spec.windowAttr = spec.frameAttr = spec.headerAttr =
      static_cast<uint8_t>((a & 0xF0) + (a >> 4));
  if (!kit::ShowWindow(spec)) FatalWindowError();
  speechWindowLevel = kit::WindowCount();
  kit::SetSpeechLineOpen(true);
}

void NoteWindowClosed() {
  if (speechWindowLevel > 0 && kit::WindowCount() < speechWindowLevel) {
    speechWindowLevel = 0;
    kit::SetSpeechLineOpen(false);
  }
}

void SpeakWord(std::string_view word) {
  if (word.empty()) return;
  // In the one-row window a line end scrolls the row away: blank, column 1.
  if (static_cast<int>(word.size()) > kScreenCols - kit::WhereX())
    kit::Write("\r\n");
  // Screen readers that compare screens miss a word overwritten at once.
  auto pause = SpeechPause;
  if (kit::WhereX() + static_cast<int>(word.size()) == kScreenCols) {
    // The space goes into column 80, and writing it scrolls the row away:
    // show the word for its pause first, then write the space.
    kit::Write(word);
    pause();
    kit::Write(" ");
    return;
  }
  std::string text(word);
  text += ' ';
  kit::Write(text);
  pause();
}

void Say(std::string_view text, bool spelled, bool names,
         const CharSet& exceptions) {
  if (SpeechLineOff || text.empty()) return;
  OpenSpeechLine();
  // What was drawn just before, and the opened line, get the same pause as
  // a word, so that a screen reader that compares screens does not take
  // them together with the first word.
  LeadPause();
  // Whole rows: the words are gathered first, and written at the end.
  std::vector<std::string> gathered;
  const bool rows = CurrentPresentation().speechLineWholeRows ||
                    CurrentPresentation().speechLineClearedRows;
  auto speak = [&gathered, rows](std::string_view word) {
    if (rows)
      gathered.emplace_back(word);
    else
      SpeakWord(word);
  };
  while (!text.empty()) {
    while (!text.empty() && text.front() == ' ') {
      if (Speakable(' ', names, exceptions)) speak(PunctuationName(' '));
      text.remove_prefix(1);
    }
    std::string_view token = text.substr(0, text.find(' '));
    text.remove_prefix(token.size());
    while (!token.empty()) {
      const auto first = static_cast<uint8_t>(token.front());
      if (Contains(PunctuationMarks, first)) {
        if (Speakable(first, names, exceptions)) speak(PunctuationName(first));
        token.remove_prefix(1);
      } else {
        size_t length = 0;
        while (length < token.size() &&
               Contains(Alphanumerics, static_cast<uint8_t>(token[length])))
          ++length;
        if (length == 0) {
          // A control or non-ASCII character: passed over in silence.
          token.remove_prefix(1);
        } else {
          std::string_view run = token.substr(0, length);
          token.remove_prefix(length);
          if (names && Contains(Capitals, static_cast<uint8_t>(run.front())))
            speak("CAP");
          if (spelled) {
            for (char c : run) speak(std::string_view(&c, 1));
          } else {
            speak(run);
          }
        }
      }
      // Typing ahead cuts the announcement short; the key stays waiting.
      if (kit::KeyPressed()) {
        CloseSpeechLine();
        return;
      }
    }
  }
  if (!gathered.empty()) SpeakRows(gathered);
  CloseSpeechLine();
}

}  // namespace kq
