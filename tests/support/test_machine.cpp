/*
 * Connects the tests to the virtual PC and runs the program to its end, turning an exhausted
 * script into a return code.
 */
#include "support/test_machine.h"

#include "shell/run_reset.h"

namespace kq::test {

TestMachine::TestMachine() {
  kit::Attach(host, host);
  ResetRunState();
  SetPresentation({});
}

int RunScenario(Host& host, HeardObserver& observer,
                const std::vector<std::string>& params,
                const Presentation& presentation) {
  try {
    return RunKeyquill(host, observer, presentation, params);
  } catch (const ScriptExhausted&) {
    return -1;
  }
}

std::string TextAt(const VideoState& v, int col, int row, int len) {
  std::string s;
  // Columns past the last are left out, so the text can be shorter than len.
  for (int c = col; c < col + len && c <= kScreenCols; ++c)
    s += static_cast<char>(v.At(c, row).ch);
  return s;
}

}  // namespace kq::test
