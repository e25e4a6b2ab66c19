#include "kit/crt.h"
#include "screen/keyboard_utils.h"
#include "shell/color_scheme_choice.h"
#include "shell/program.h"

namespace kq {

bool BreakStateAtStart = false;

void ShutdownProgram(bool clearScreen) {
  SetBreakCheck(BreakStateAtStart);
  // The colours the program was started in; the blink bit is not restored.
  kit::SetTextBackground((StartAttribute >> 4) & 0x07);
  kit::SetTextColor(StartAttribute & 0x0F);
  if (clearScreen) {
    kit::SetTextArea(1, 1, kScreenCols, kScreenRows);
    kit::ClrScr();
    kit::FlushEndClear();
  }
  // Whatever stays on the screen after the end must reach the display.
  kit::Flush();
  EndProgram(0);
}

}  // namespace kq
