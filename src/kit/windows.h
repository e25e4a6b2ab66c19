// Stacked windows: showing one saves the screen it covers and the text
// state (area, attribute, cursor and its shape); erasing the topmost one puts
// both back.
#pragma once

#include <cstdint>
#include <string>

namespace kq::kit {

struct WindowSpec {
  int x1 = 1, y1 = 1, x2 = 80, y2 = 25;  // outer rectangle, absolute
  bool framed = false;
  bool clearOnOpen = true;
  uint8_t windowAttr = 0x07;
  uint8_t frameAttr = 0x07;
  uint8_t headerAttr = 0x07;
  std::string header;
};

// Makes and shows a window; false when it cannot be made or shown (an empty
// or off-screen rectangle, or the stack cannot grow). Nothing is drawn then.
bool ShowWindow(const WindowSpec& spec);
// Erases the topmost window, restoring what it covered; false if none.
bool EraseTopWindow();
int WindowCount();

// For watchers of the stack: how many windows have been shown since the
// last reset, and where in that order the window at `depth` (1 = the
// bottom one) came; 0 when there is no such window.
uint64_t WindowsShown();
uint64_t WindowNumberAt(int depth);

// The deepest the stack may grow; a window beyond it cannot be shown.
void SetWindowStackLimit(int limit);
constexpr int kDefaultWindowStackLimit = 24;

// Forgets every window without restoring anything (power-on state).
void ResetWindows();

}  // namespace kq::kit
