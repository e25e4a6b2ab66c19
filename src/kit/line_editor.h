// A one-line editor: reads a string in a field at an absolute position.
//
// Keys: Left, Right, Home, End move the cursor; Backspace and Delete remove
// a character; Insert switches between insert and overtype; Enter accepts;
// Escape and Ctrl-Break cancel. Other control keys are ignored, and a
// character that does not fit in the field is refused.
//
// Each typed character goes through ordinary output at the cursor, so a
// screen reader hears it; the rest of the field is redrawn directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kq::kit {

// Run-wide options, set once at start-up.
struct LineEditorOptions {
  bool forceUpper = false;       // typed letters become capitals (cp 437)
  bool trimBlanks = true;        // the accepted text loses outer blanks
  bool insertByDefault = false;  // editing starts in insert mode
};
LineEditorOptions& EditorOptions();
void ResetEditorOptions();  // back to the defaults above

struct EditAttrs {
  uint8_t prompt;   // the prompt
  uint8_t text;     // the field and the text in it
  uint8_t control;  // control characters in the text, shown as ^-letters
};

// Writes `prompt` at (col, row) through ordinary output, then edits `text`
// in a field of `maxLen` cells right after it. Returns true when Escape or
// Ctrl-Break ended the edit (`text` is then left as it came in).
bool ReadString(std::string_view prompt, int col, int row, int maxLen,
                const EditAttrs& attrs, std::string& text);

}  // namespace kq::kit
