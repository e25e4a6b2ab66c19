#include "support/test_machine.h"

#include "keyboard/learn_keyboard.h"
#include "opentyping/text_buffer.h"
#include "screen/keyboard_utils.h"
#include "screen/sound_cues.h"
#include "screen/speech_line.h"
#include "state/run_state.h"

namespace kq::test {

TestMachine::TestMachine() {
  kit::Attach(host);
  ResetRunState();
}

void ResetRunState() {
  ResetKeyboardUtils();
  ResetTextBuffer();
  ResetLearnTheKeyboard();
  SpeechLineOff = false;
  SoundCuesOn = true;
  SpeechWordPauseMs = kDefaultSpeechWordPauseMs;
  kq::ResetRunState();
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
  for (int c = col; c < col + len && c <= kScreenCols; ++c)
    s += static_cast<char>(v.At(c, row).ch);
  return s;
}

}  // namespace kq::test
