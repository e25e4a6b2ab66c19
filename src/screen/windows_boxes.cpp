/*
 * Draws the program's boxes in two ways: as stacked kit windows that are opened and later closed,
 * and as frames, text and colour put straight on the screen with nothing to close. MessageBox and
 * ShowBanner share one layout and one line writer. Colours are read from ColorScheme at the moment
 * of drawing, so the scheme must be filled in first. Closed windows are reported to
 * NoteWindowClosed, which keeps the speech line's state in step with the stack.
 */
#include "screen/windows_boxes.h"

#include "kit/crt.h"
#include "kit/windows.h"
#include "screen/keyboard_utils.h"
#include "screen/speech_line.h"
#include "state/color_scheme_tables.h"

namespace kq {

std::string ProductTitle(kDefaultProductTitle);

namespace {

constexpr std::string_view kErrorText = " Error window ! ";
constexpr int kErrorCol = 32;
constexpr int kErrorRow = 10;
constexpr uint8_t kErrorAttr = 0xCE;  // yellow on red, blinking

// Returns only when the window is open, since FatalWindowError ends the program, so callers can
// write into it unchecked.
void ShowOrFail(const kit::WindowSpec& spec) {
  if (!kit::ShowWindow(spec)) FatalWindowError();
}

// Width and first column shared by message boxes and banners.
struct BoxLayout {
  int width;
  int x1, x2;
};

// "Exit Student program?" over "Yes/No" is 21 against 6, so w = 21, x1 = (76 - 21) / 2 = 27 and x2
// = 52. On a tie line2 sets the width, with 2 added. A width over 74 would bring x1 below 1.
BoxLayout LayoutFor(std::string_view line1, std::string_view line2) {
  int w = line1.size() > line2.size() ? static_cast<int>(line1.size())
                                      : static_cast<int>(line2.size()) + 2;
  int x1 = (76 - w) / 2;
  return {w, x1, x1 + w + 4};
}

// The one or two lines of a box, centred in their fields and written at
// `col` of the current text area: both on rows 2 and 4, one alone on row 3
// (screen rows, the area being the box's interior or the whole screen).
void WriteBoxLines(std::string_view line1, std::string_view line2, int width,
                   int col, int firstRow) {
  const uint8_t attr = ColorScheme.MessageColors.text;
  if (!line1.empty() && !line2.empty()) {
    WriteWithCursor(CenterInField(line1, width + 2), firstRow, col, attr);
    WriteWithCursor(CenterInField(line2, width + 1), firstRow + 2, col, attr);
  } else {
    std::string_view line = line1.empty() ? line2 : line1;
    WriteWithCursor(CenterInField(line, width + 2), firstRow + 1, col, attr);
  }
}

}  // namespace

std::string CenterInField(std::string_view text, int field) {
  const int length = static_cast<int>(text.size());
  if (length >= field) return std::string(text);
  const int before = (field - length) / 2;
  std::string padded(before, ' ');
  padded += text;
  padded.append(field - length - before, ' ');
  return padded;
}

void OpenPlainWindow(int x1, int y1, int x2, int y2, uint8_t attr) {
  kit::WindowSpec spec;
  spec.x1 = x1;
  spec.y1 = y1;
  spec.x2 = x2;
  spec.y2 = y2;
  spec.framed = false;
  spec.clearOnOpen = true;
  spec.windowAttr = spec.frameAttr = spec.headerAttr = attr;
  ShowOrFail(spec);
}

void OpenFramedWindow(int x1, int y1, int x2, int y2, std::string_view header) {
  const BoxColorSet& c = ColorScheme.WindowColors;
  kit::WindowSpec spec;
  spec.x1 = x1;
  spec.y1 = y1;
  spec.x2 = x2;
  spec.y2 = y2;
  spec.framed = true;
  spec.clearOnOpen = true;
  spec.windowAttr = c.text;
  spec.frameAttr = c.frame;
  spec.headerAttr = c.header;
  spec.header = std::string(header);
  ShowOrFail(spec);
}

void MessageBox(std::string_view line1, std::string_view line2,
                const CharSet& keys) {
  // With no text nothing opens and no key is awaited, even for KeepOpen, so the caller then has no
  // box to close.
  if (line1.empty() && line2.empty()) return;
  const BoxLayout box = LayoutFor(line1, line2);
  const BoxColorSet& c = ColorScheme.MessageColors;
  kit::WindowSpec spec;
  spec.x1 = box.x1;
  spec.y1 = 1;
  spec.x2 = box.x2;
  spec.y2 = 5;
  spec.framed = true;
  spec.clearOnOpen = true;
  spec.windowAttr = c.text;
  spec.frameAttr = c.frame;
  spec.headerAttr = c.header;
  spec.header = ProductTitle;
  ShowOrFail(spec);
  // The interior starts at screen row 2, which is row 1 of the text area.
  WriteBoxLines(line1, line2, box.width, 1, 1);
  if (keys == KeepOpen) return;
  WaitKeyIn(keys);
  CloseTopWindow();
}

void CloseTopWindow() {
  // The note comes after the erase because it compares the speech window's level with the number
  // of windows left.
  if (kit::EraseTopWindow()) NoteWindowClosed();
}

void CloseAllWindows() {
  while (kit::EraseTopWindow()) NoteWindowClosed();
}

// The corners name the inside of the box and the frame lies one cell further out: 2, 2, 79, 8
// draws on columns 1 to 80 and rows 1 to 9. The side rows are filled with blanks, so text must be
// written afterwards.
void DrawBoxFrame(int x1, int y1, int x2, int y2, const FrameChars& frame) {
  const int w = x2 >= x1 ? x2 - x1 + 1 : 0;
  auto row = [w](uint8_t left, uint8_t fill, uint8_t right) {
    std::string text(1, static_cast<char>(left));
    text.append(w, static_cast<char>(fill));
    text += static_cast<char>(right);
    return text;
  };
  kit::FastWriteKeepAttr(row(frame[0], frame[4], frame[2]), x1 - 1, y1 - 1);
  const std::string side = row(frame[5], ' ', frame[7]);
  for (int y = y1; y <= y2; ++y) kit::FastWriteKeepAttr(side, x1 - 1, y);
  kit::FastWriteKeepAttr(row(frame[1], frame[6], frame[3]), x1 - 1, y2 + 1);
}

// Reaches one cell beyond the corners, as DrawBoxFrame does. To spare the frame, pass corners one
// cell further in: 3 to 78 colours 78 - 3 + 3 = 78 cells from column 2.
void ColorBox(int x1, int y1, int x2, int y2, uint8_t attr) {
  for (int y = y1 - 1; y <= y2 + 1; ++y)
    kit::ChangeAttribute(x2 - x1 + 3, x1 - 1, y, attr);
}

void ShowBanner(std::string_view line1, std::string_view line2) {
  if (line1.empty() && line2.empty()) return;
  const BoxLayout box = LayoutFor(line1, line2);
  DrawBoxFrame(box.x1, 2, box.x2, 4, DoubleBoxFrame);
  WriteBoxLines(line1, line2, box.width, box.x1, 2);
  ColorBox(box.x1 + 1, 3, box.x2 - 1, 3, ColorScheme.MessageColors.text);
  const int titleCol =
      (kScreenCols - static_cast<int>(ProductTitle.size())) / 2;
  kit::FastWrite(ProductTitle, titleCol, 1, ColorScheme.TitleAttr);
}

void WriteWithCursor(std::string_view text, int row, int col, uint8_t attr) {
  kit::GotoXY(col, row);
  // Colour the cells where the text really went.
  const int absCol = kit::Video().cursorCol;
  const int absRow = kit::Video().cursorRow;
  kit::Write(text);
  kit::ChangeAttribute(static_cast<int>(text.size()), absCol, absRow, attr);
}

void WriteWithCursorAbs(std::string_view text, int row, int col, uint8_t attr) {
  // Only the starting cell is checked, not the length of the text; outside the screen nothing is
  // written and the cursor stays put.
  if (col < 1 || col > kScreenCols || row < 1 || row > kScreenRows) return;
  kit::Video().cursorCol = col;
  kit::Video().cursorRow = row;
  kit::Write(text);
  kit::ChangeAttribute(static_cast<int>(text.size()), col, row, attr);
}

void FatalWindowError() {
  CloseAllWindows();
  kit::SetSpeechLineOpen(false);
  kit::ClrScr();
  kit::Write("\a");
  kit::FastWrite(kErrorText, kErrorCol, kErrorRow, kErrorAttr);
  WaitKey();
  kit::ClrScr();
  kit::SetCursorShape(CursorShape::Underline);
  EndProgram(2);
}

}  // namespace kq
