#include "screen/speech_line.h"

#include <string>

#include "kit/crt.h"
#include "kit/windows.h"
#include "screen/windows_boxes.h"

namespace kq {

int SpeechWordPauseMs = kDefaultSpeechWordPauseMs;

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
  auto pause = [] {
    if (SpeechWordPauseMs > 0)
      kit::WaitForKeyUntil(kit::NowMs() + SpeechWordPauseMs);
  };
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
  if (SpeechWordPauseMs > 0)
    kit::WaitForKeyUntil(kit::NowMs() + SpeechWordPauseMs);
  while (!text.empty()) {
    while (!text.empty() && text.front() == ' ') {
      if (Speakable(' ', names, exceptions)) SpeakWord(PunctuationName(' '));
      text.remove_prefix(1);
    }
    std::string_view token = text.substr(0, text.find(' '));
    text.remove_prefix(token.size());
    while (!token.empty()) {
      const auto first = static_cast<uint8_t>(token.front());
      if (Contains(PunctuationMarks, first)) {
        if (Speakable(first, names, exceptions))
          SpeakWord(PunctuationName(first));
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
            SpeakWord("CAP");
          if (spelled) {
            for (char c : run) SpeakWord(std::string_view(&c, 1));
          } else {
            SpeakWord(run);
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
  CloseSpeechLine();
}

}  // namespace kq
