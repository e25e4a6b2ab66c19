/*
 * Keeps a stack of rectangular windows on the text screen. ShowWindow records the cells and text
 * state it is about to change, pushes that record, and only then draws and switches the text area
 * to the window. EraseTopWindow pops the record and writes it back, so windows come off in the
 * reverse of the order they were shown. The stack, its limit and the running count live in one
 * static object that all the functions share.
 */
#include "kit/windows.h"

#include <vector>

#include "kit/crt.h"

namespace kq::kit {
namespace {

// The window frame characters: top-left, bottom-left, top-right,
// bottom-right, top and bottom edges, sides (code page 437).
constexpr uint8_t kTopLeft = 0xD5, kBottomLeft = 0xD4, kTopRight = 0xB8,
                  kBottomRight = 0xBE, kHorizontal = 0xCD, kVertical = 0xB3;

// Apart from spec and number, the fields hold the state from before the window was shown, not the
// window's own.
struct ShownWindow {
  WindowSpec spec;
  std::vector<Cell> covered;
  TextArea area;
  uint8_t textAttr;
  int cursorCol, cursorRow;
  CursorShape shape;
  uint64_t number;  // its place in the order windows were shown
};

struct Stack {
  std::vector<ShownWindow> windows;
  int limit = kDefaultWindowStackLimit;
  uint64_t shown = 0;
};

Stack& S() {
  static Stack stack;
  return stack;
}

// Needs x2 greater than x1, or the edge length goes negative; ShowWindow frames only larger
// rectangles. With x1 10 and x2 20, 9 edge characters and 2 corners fill 11 columns.
void DrawFrame(const WindowSpec& s) {
  std::string top(1, static_cast<char>(kTopLeft));
  top.append(s.x2 - s.x1 - 1, static_cast<char>(kHorizontal));
  top += static_cast<char>(kTopRight);
  std::string bottom(1, static_cast<char>(kBottomLeft));
  bottom.append(s.x2 - s.x1 - 1, static_cast<char>(kHorizontal));
  bottom += static_cast<char>(kBottomRight);
  FastWrite(top, s.x1, s.y1, s.frameAttr);
  FastWrite(bottom, s.x1, s.y2, s.frameAttr);
  std::string side(1, static_cast<char>(kVertical));
  for (int row = s.y1 + 1; row < s.y2; ++row) {
    FastWrite(side, s.x1, row, s.frameAttr);
    FastWrite(side, s.x2, row, s.frameAttr);
  }
  if (!s.header.empty()) {
    int inner = s.x2 - s.x1 - 1;
    std::string header = s.header.substr(0, inner);
    int col = s.x1 + 1 + (inner - static_cast<int>(header.size())) / 2;
    FastWrite(header, col, s.y1, s.headerAttr);
  }
}

}  // namespace

bool ShowWindow(const WindowSpec& spec) {
  Stack& st = S();
  if (spec.x1 < 1 || spec.y1 < 1 || spec.x2 > kScreenCols ||
      spec.y2 > kScreenRows || spec.x1 > spec.x2 || spec.y1 > spec.y2)
    return false;
  if (static_cast<int>(st.windows.size()) >= st.limit) return false;

  WindowSpec s = spec;
  // A frame needs at least 3 columns and 3 rows to leave one cell inside; a smaller window is
  // shown without one.
  if (s.x2 - s.x1 < 2 || s.y2 - s.y1 < 2) s.framed = false;

  VideoState& v = Video();
  // The count goes up only once the checks have passed, and before it is stored, so numbers start
  // at 1 and 0 can mean "no such window".
  ShownWindow w{s,           {},          CurrentTextArea(), TextAttr(),
                v.cursorCol, v.cursorRow, v.cursorShape,     ++st.shown};
  w.covered.reserve((s.x2 - s.x1 + 1) * (s.y2 - s.y1 + 1));
  for (int row = s.y1; row <= s.y2; ++row)
    for (int col = s.x1; col <= s.x2; ++col)
      w.covered.push_back(v.At(col, row));
  st.windows.push_back(std::move(w));

  if (s.framed) {
    DrawFrame(s);
    SetTextArea(s.x1 + 1, s.y1 + 1, s.x2 - 1, s.y2 - 1);
  } else {
    SetTextArea(s.x1, s.y1, s.x2, s.y2);
  }
  // Area and attribute are set before the clear, so that it works on the new window and not on the
  // one below.
  SetTextAttr(s.windowAttr);
  if (s.clearOnOpen) ClrScr();
  GotoXY(1, 1);
  return true;
}

bool EraseTopWindow() {
  Stack& st = S();
  if (st.windows.empty()) return false;
  ShownWindow w = std::move(st.windows.back());
  st.windows.pop_back();
  VideoState& v = Video();
  size_t i = 0;
  for (int row = w.spec.y1; row <= w.spec.y2; ++row)
    for (int col = w.spec.x1; col <= w.spec.x2; ++col)
      v.At(col, row) = w.covered[i++];
  SetTextArea(w.area.x1, w.area.y1, w.area.x2, w.area.y2);
  SetTextAttr(w.textAttr);
  // The cursor is written after the area is set, so the saved position stands whatever that call
  // did to it.
  v.cursorCol = w.cursorCol;
  v.cursorRow = w.cursorRow;
  v.cursorShape = w.shape;
  return true;
}

int WindowCount() { return static_cast<int>(S().windows.size()); }

// Erasing does not lower this: after three windows shown, two erased and one more shown, the stack
// holds numbers 1 and 4.
uint64_t WindowsShown() { return S().shown; }

uint64_t WindowNumberAt(int depth) {
  const Stack& st = S();
  if (depth < 1 || depth > static_cast<int>(st.windows.size())) return 0;
  return st.windows[static_cast<size_t>(depth - 1)].number;
}

// Windows already open stay when the limit drops below their count; new ones are refused until
// enough are erased.
void SetWindowStackLimit(int limit) { S().limit = limit; }

void ResetWindows() {
  S().windows.clear();
  S().limit = kDefaultWindowStackLimit;
  S().shown = 0;
}

}  // namespace kq::kit
