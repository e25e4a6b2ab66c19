// The program entry: run-wide defaults and the fixed order of start-up.
#include "keyboard/learn_keyboard.h"
#include "kit/crt.h"
#include "kit/line_editor.h"
#include "opentyping/text_buffer.h"
#include "screen/keyboard_utils.h"
#include "screen/sound_cues.h"
#include "screen/windows_boxes.h"
#include "shell/color_scheme_choice.h"
#include "shell/main_menu.h"
#include "shell/name_entry.h"
#include "shell/program.h"
#include "shell/run_reset.h"
#include "shell/title_screen.h"
#include "state/presentation.h"
#include "state/run_state.h"
#include "typing/key_stats.h"
#include "typing/typed_line.h"

namespace kq {

namespace {

constexpr std::string_view kProductTitle = " Keyquill Demo ";
constexpr std::string_view kTitleText = "Keyquill, Student Program";
constexpr std::string_view kVersionText = "Demo Version 1.0";
constexpr uint8_t kCapsLockFlag = 0x40;

// The work areas, obtained once after the demonstration notice. The
// LessonList and the LineBuffer are the drills' own fixed tables, put in
// their start-up state with the rest of the run-wide state; the Open Typing
// TextBuffer is set up empty here and kept for the rest of the run.
void ObtainWorkAreas() { ObtainTextBuffer(); }

void PrintUsage() {
  Host& host = kit::CurrentHost();
  for (const std::string& line : UsageLines()) {
    host.PlainOutput(line);
    host.PlainOutput("\n");
  }
}

void SetDefaults() {
  SetBreakCheck(false);  // Ctrl-Break must not end the program
  SpeechLineOff = false;
  kit::SetTextBackground(ColorScheme.ScreenBackground);
  kit::SetTextColor(ColorScheme.ScreenForeground);
  // Windows have no shadows in the kit, so nothing to switch off for them.
  // The name entry, the editor's only user, wants the text as typed, in
  // capitals (unless the reader needs to find each typed letter on the
  // screen: see AskStudentName), starting in insert mode.
  kit::EditorOptions() = {
      .forceUpper = true, .trimBlanks = false, .insertByDefault = true};
  StudentSettings = kDefaultStudentSettings;
  SoundCuesOn = true;
  ProductTitle = std::string(kProductTitle);
  SetKeyboardFlag(kCapsLockFlag, false);
  LastKey = 0;
  ResetKeyStats();  // LastDrillStats zeroed, TodayStats a copy of it
}

bool& DisplayTaken() {
  static bool taken = false;
  return taken;
}

[[noreturn]] void StartUp() {
  DisplayTaken() = false;
  EnhancedKeyboard = DetectEnhancedKeyboard();
  BreakStateAtStart = BreakCheckOn();
  if (FindParameter("/?")) {
    PrintUsage();
    EndProgram(0);
  }
  SelectColorScheme();
  DisplayTaken() = true;
  SetDefaults();
  kit::ClrScr();
  ShowTitleScreen(kTitleText, kVersionText);
  ShowDemoNotice();
  ObtainWorkAreas();
  if (!AskStudentName()) ShutdownProgram(true);
  // Each run of the menu returns only when leaving was declined.
  for (;;) RunMenu(MainMenu(), MainMenuState());
}

}  // namespace

int RunKeyquill(Host& host, HeardObserver& observer,
                const Presentation& presentation,
                const std::vector<std::string>& params) {
  kit::Attach(host, observer);
  UsePresentation(presentation);
  // What is handed in lives as long as the run: a copy of it stays in
  // force after, however the run ends.
  struct KeepACopy {
    ~KeepACopy() { SetPresentation(CurrentPresentation()); }
  } keep;
  SetCommandLine(params);
  ResetRunState();
  try {
    StartUp();
  } catch (const ProgramEnd& end) {
    // Whatever an end leaves on the screen stays visible; before the display
    // is taken nothing has been drawn and nothing is shown.
    if (DisplayTaken()) kit::Flush();
    return end.exitCode;
  }
}

}  // namespace kq
