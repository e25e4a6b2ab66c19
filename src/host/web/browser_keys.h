// What the page reports of a key, as the browser gives it
// (KeyboardEvent.code, location, modifier and lock state), turned into the
// physical key events the kit takes, as the kitty keyboard protocol gives
// them: the keypad told from the grey keys, each side's modifier keys,
// lone modifier presses and releases, the locks on every event.
//
// The page sends one text message per key event, described in
// doc/page-protocol.md: "dKeyA,0,1,0,A" is Shift held and A pressed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host_interface/key_event.h"

namespace kq::web {

// The longest message the page sends is far shorter; a longer one is bad.
inline constexpr size_t kMaxKeyMessageBytes = 64;

struct BrowserKey {
  KeyAction action = KeyAction::Press;
  std::string_view code;
  int location = 0;
  uint8_t mods = 0;        // 1 Shift, 2 Ctrl, 4 Alt, 8 Meta
  uint8_t locks = 0;       // 1 Caps, 2 Num, 4 Scroll (as LockBits)
  char32_t character = 0;  // KEY when it was one character
};

// Reads one message; nullopt when it is not one the page sends.
std::optional<BrowserKey> ParseKeyMessage(std::string_view message);

// The key of a KeyboardEvent.code at a location; Key::None for a code no
// PC key has (Meta, media keys, "Unidentified").
Key KeyOfCode(std::string_view code, int location);

// Turns reported keys into key events, keeping which modifier keys are
// held so that "a Shift" becomes the left or the right one.
class BrowserKeyMapper {
 public:
  // nullopt for a key no PC key has and for combinations with Meta
  // (Windows, Command), which has no PC key either.
  std::optional<KeyEvent> Map(const BrowserKey& key);

 private:
  uint8_t held_ = 0;  // ModBits of the modifier keys seen pressed
};

}  // namespace kq::web
