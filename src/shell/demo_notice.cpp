// The demonstration notice shown before the name entry.
#include <string_view>

#include "kit/crt.h"
#include "screen/keyboard_utils.h"
#include "screen/windows_boxes.h"
#include "shell/program.h"
#include "shell/title_screen.h"

namespace kq {
namespace {

struct NoticeLine {
  int row;  // absolute screen row
  std::string_view text;
};

constexpr NoticeLine kNoticeLines[] = {
    {3,
     " This program is a demonstration of the Keyquill Student Program from"},
    {4,
     " Vellander. It gives prospective buyers an idea of what the full "
     "program"},
    {5, " offers, and a chance to try it with their own speech synthesizer,"},
    {6, " large-print program or other adaptive equipment."},
    {8,
     " You may copy this demonstration and give the copies to others, as long"},
    {9, " as it is passed on whole and unchanged and no charge is made for it"},
    {10, " beyond the cost of the disk."},
    {23, " Press Enter to begin or ESC to exit"},
};

}  // namespace

void ShowDemoNotice() {
  OpenFramedWindow(1, 1, 80, 25, ProductTitle);
  // Plain screen text: the screen reader reads it, nothing is said.
  int top = kit::CurrentTextArea().y1;
  for (const NoticeLine& line : kNoticeLines) {
    kit::GotoXY(1, line.row - top + 1);
    kit::Write(line.text);
  }
  WaitKeyIn(Chars({13}));
  CloseTopWindow();
  if (LastKey == 27) ShutdownProgram(true);
}

}  // namespace kq
