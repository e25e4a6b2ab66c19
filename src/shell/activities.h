// The activities the main menu runs. Each takes no arguments, opens and
// closes its own windows and tells the menu how it ended through LastKey:
// 27 to come back to the menu, 45 or 173 (Alt-X) to end the program.
#pragma once

namespace kq {

void KeyboardDrillsActivity();  // drills/
void ShowMakeUpDrillNotice();   // brochure/
void PlayDavozAzadaz();         // davozazadaz/
void OpenTypingActivity();      // opentyping/
void LearnTheKeyboard();        // keyboard/
void ViewBrochure();            // brochure/

// A notice that an activity is not in this build yet; back to the menu.
void ShowActivityNotAvailable();

}  // namespace kq
