/*
 * Prepares a headless machine for a test, runs the program on its script and reads text back off
 * the screen.
 */
#include "support/test_machine.h"

#include "screen/speech_line.h"
#include "shell/run_reset.h"
#include "state/presentation.h"

namespace kq::test {

TestMachine::TestMachine() {
  kit::Attach(host);
  ResetRunState();
  SpeechWordPauseMs = kDefaultSpeechWordPauseMs;
  SpeechLineWholeRows = false;
  StillScreens = false;
  NameShownAsTyped = false;
}

int RunScenario(Host& host, const std::vector<std::string>& params) {
  try {
    return RunKeyquill(host, params);
  } catch (const ScriptExhausted&) {
    return -1;
  }
}

std::string TextAt(const VideoState& v, int col, int row, int len) {
  std::string s;
  // Columns past kScreenCols are dropped, so the result can be shorter than len.
  for (int c = col; c < col + len && c <= kScreenCols; ++c)
    s += static_cast<char>(v.At(c, row).ch);
  return s;
}

}  // namespace kq::test
