// The student's name: asked once, normalised to at most three upper-case
// words and 27 characters.
#include "shell/name_entry.h"

#include "kit/line_editor.h"
#include "kit/text.h"
#include "screen/windows_boxes.h"
#include "shell/color_scheme_choice.h"
#include "state/presentation.h"

namespace kq {
namespace {

constexpr int kNameLength = 27;

// Word `n` (1-based) of `text`, a word being a run of non-spaces; empty
// when there are fewer words.
std::string Word(std::string_view text, int n) {
  size_t i = 0;
  for (int w = 1;; ++w) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) return {};
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    if (w == n) return std::string(text.substr(i, end - i));
    i = end;
  }
}

}  // namespace

std::string NormaliseName(std::string_view text) {
  const std::string trimmed = kit::Trim(text);
  if (trimmed.empty()) return {};
  std::string joined;
  for (int n = 1; n <= 3; ++n)
    joined += kit::UpcaseCp437(Word(trimmed, n)) + " ";
  return kit::Trim(joined).substr(0, kNameLength);
}

bool AskStudentName() {
  StudentName = " ";
  MessageBox("Type your name, then press Enter to accept it",
             "or Escape to cancel.", KeepOpen);
  OpenFramedWindow(16, 9, 62, 11, "");
  const uint8_t attr = ColorScheme.EmphasisAttr;
  WriteWithCursor("Student name : ", 1, 2, attr);
  // Read now rather than with the other defaults: the screen reader that
  // asks for the letters as typed is found after the first screen.
  kit::EditorOptions().forceUpper = !CurrentPresentation().nameShownAsTyped;
  std::string typed;
  const bool escaped =
      kit::ReadString("", 33, 10, kNameLength, {attr, attr, attr}, typed);
  CloseTopWindow();
  CloseTopWindow();
  if (escaped) return false;
  StudentName = NormaliseName(typed);
  if (StudentName.empty()) StudentName = "STUDENT";
  return true;
}

}  // namespace kq
