// The model readers: what is expected and what is spoken always comes from
// the model row on the screen, never from a copy of the text.
#include "kit/crt.h"
#include "kit/text.h"
#include "screen/keyboard_utils.h"
#include "typing/typed_line.h"

namespace kq {

uint8_t WindowWidth() {
  return static_cast<uint8_t>(kit::CurrentTextArea().Width());
}

uint8_t ModelChar() {
  int row = kit::WhereY() - 1;
  if (row < 1) return 0;
  return WindowCharAt(kit::WhereX(), row);
}

std::string RestOfLine() {
  int col = kit::WhereX();
  int row = kit::WhereY() - 1;
  int count = ReadingWidth - col + 1;
  if (row < 1 || count < 1) return {};
  return kit::TrimTrail(WindowTextAt(col, row, count));
}

std::string CurrentWord() {
  std::string rest = RestOfLine();
  size_t space = rest.find(' ');
  if (space == std::string::npos) return rest;
  size_t end = rest.find_first_not_of(' ', space);
  return end == std::string::npos ? rest : rest.substr(0, end);
}

}  // namespace kq
