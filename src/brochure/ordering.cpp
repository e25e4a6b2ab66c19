// The two fixed screens of the demonstration edition: the ordering details
// left on the screen at the end, and the notice that stands in for the
// drill maker.
#include <string>
#include <string_view>

#include "brochure/brochure.h"
#include "kit/crt.h"
#include "screen/keyboard_utils.h"
#include "screen/windows_boxes.h"

namespace kq {
namespace {

struct ScreenLine {
  int row;  // absolute screen row
  std::string_view text;
};

// Rows 3 to 18 of the ordering screen carry the brochure's "To Order"
// section (page 8, lines 6 to 21) line for line.
constexpr int kFirstOrderRow = 3;
constexpr int kLastOrderRow = 18;
constexpr int kOrderSectionIndex = 7 * 21 + 5;  // page 8, line 6
constexpr int kPromptRow = 21;
constexpr std::string_view kPrompt = " Press any key to exit";

constexpr ScreenLine kMakeUpDrillLines[] = {
    {6,
     "      Make Up Your Own Keyboard Drill  allows teachers or students to"},
    {7,
     "      create  a temporary Keyboard Drill  which is not saved to disk."},
    {8,
     "      This drill may be practiced as many times as desired,  with the"},
    {9,
     "      option  of having each line in the drill  presented from one to"},
    {10, "      nine times."},
    {12, "      "},
    {14, "      Press Enter to continue."},
};

// Ordinary output, so the screen reader reads the lines as they appear.
template <size_t N>
void WriteLines(const ScreenLine (&lines)[N]) {
  int top = kit::CurrentTextArea().y1;
  for (const ScreenLine& line : lines) {
    kit::GotoXY(1, line.row - top + 1);
    kit::Write(line.text);
  }
}

}  // namespace

void ShowOrderingScreen() {
  OpenFramedWindow(1, 1, 80, 23, ProductTitle);
  int top = kit::CurrentTextArea().y1;
  for (int row = kFirstOrderRow; row <= kLastOrderRow; ++row) {
    std::string_view text =
        BrochureText[kOrderSectionIndex + row - kFirstOrderRow];
    if (text.empty()) continue;
    kit::GotoXY(1, row - top + 1);
    std::string line = " ";
    line += text;
    kit::Write(line);
  }
  kit::GotoXY(1, kPromptRow - top + 1);
  kit::Write(kPrompt);
  WaitKey();
  // The strip where the prompt comes up once the program has ended.
  OpenPlainWindow(1, 24, 80, 25, 0x07);
  kit::GotoXY(1, 1);
}

void ShowMakeUpDrillNotice() {
  OpenFramedWindow(1, 1, 80, 25, ProductTitle);
  WriteLines(kMakeUpDrillLines);
  WaitKeyIn(Chars({13}));
  CloseTopWindow();
}

}  // namespace kq
