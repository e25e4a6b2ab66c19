/*
 * Returns the program to its start-up state by calling the subsystems' own resets and then setting
 * four shared variables directly. RunKeyquill calls it before StartUp, so whatever StartUp detects
 * or chooses is set after it and survives.
 */
#include "shell/run_reset.h"

#include "drills/drills_reset.h"
#include "keyboard/learn_keyboard.h"
#include "kit/crt.h"
#include "kit/line_editor.h"
#include "lessons/lessons_reset.h"
#include "opentyping/text_buffer.h"
#include "screen/keyboard_utils.h"
#include "screen/sound_cues.h"
#include "screen/windows_boxes.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "state/run_state.h"
#include "typing/key_stats.h"
#include "typing/typed_line.h"

namespace kq {

void ResetRunState() {
  ResetStartupChoices();
  kit::ResetEditorOptions();
  ResetKeyboardUtils();
  ResetTypingEngine();
  ResetKeyStats();
  ResetLessons();
  ResetDrills();
  ResetTextBuffer();
  ResetLearnTheKeyboard();
  ResetMainMenu();
  SpeechLineOff = false;
  SoundCuesOn = true;
  BreakStateAtStart = false;
  // SetDefaults later replaces this title with the demo's own.
  ProductTitle = std::string(kDefaultProductTitle);
}

}  // namespace kq
