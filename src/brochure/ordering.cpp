// The two fixed screens of the demonstration edition: the ordering details
// left on the screen at the end, and the notice that stands in for the
// drill maker.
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

constexpr ScreenLine kOrderingLines[] = {
    {3, " To Order"},
    {5, " KQ-110  Keyquill Student Program, one computer ............... $149.00"},
    {6, " KQ-120  Keyquill Student and Teacher Programs, one computer .. $229.00"},
    {7, " KQ-150  Keyquill Classroom Pack, up to 15 computers .......... $589.00"},
    {9, " Volume discounts for five or more packages. Prices may change without"},
    {10, " notice. Keyquill and Davoz Azadaz are trademarks of Vellander."},
    {12, " Vellander"},
    {13, " 2214 Orchard Row, Suite 3"},
    {14, " Post Office Box 708"},
    {15, " Millbrook, Ohio 44680"},
    {16, " Telephone:  (330) 555-0148"},
    {17, " Toll free:  1-800-555-0176"},
    {18, " Fax:        (330) 555-0191"},
    {21, " Press any key to exit"},
};

constexpr ScreenLine kMakeUpDrillLines[] = {
    {6, "      Make Up Your Own Keyboard Drill  allows teachers or students to"},
    {7, "      create  a temporary Keyboard Drill  which is not saved to disk."},
    {8, "      This drill may be practiced as many times as desired,  with the"},
    {9, "      option  of having each line in the drill  presented from one to"},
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
  WriteLines(kOrderingLines);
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
