#include "host/web/typed_text.h"

#include "host/shared/cp437.h"
#include "host/shared/us_layout.h"

namespace kq::web {
namespace {

// The next character of `text` and its length in bytes; length 0 when the
// bytes there are not a character of well-formed UTF-8.
struct Decoded {
  char32_t ch = 0;
  size_t length = 0;
};

Decoded NextCharacter(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t len = 0;
  char32_t cp = 0;
  if (lead < 0x80) return {lead, 1};
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07;
  } else {
    return {};
  }
  if (text.size() < len) return {};
  for (size_t i = 1; i < len; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (c & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
      cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return {};
  return {cp, len};
}

void AddKeystroke(KeyEvent press, std::vector<KeyEvent>& out) {
  press.action = KeyAction::Press;
  out.push_back(press);
  KeyEvent release = press;
  release.action = KeyAction::Release;
  out.push_back(release);
}

}  // namespace

std::optional<std::vector<KeyEvent>> ParseTextMessage(
    std::string_view message) {
  if (message.size() < 2 || message[0] != 't') return std::nullopt;
  std::string_view text = message.substr(1);
  std::vector<KeyEvent> events;
  size_t chars = 0;
  while (!text.empty()) {
    const Decoded d = NextCharacter(text);
    if (d.length == 0 || ++chars > kMaxTextChars) return std::nullopt;
    text.remove_prefix(d.length);
    KeyEvent e;
    if (d.ch == '\n' || d.ch == '\r') {
      e.key = Key::Enter;
      AddKeystroke(e, events);
      continue;
    }
    const int byte = UnicodeToCp437(d.ch);
    // Control characters are no typing; a character the code page lacks
    // is a key press the program calls unknown, as in a terminal.
    if (byte >= 0 && byte < 0x20) continue;
    if (byte < 0) {
      e.key = Key::Unknown;
      AddKeystroke(e, events);
      continue;
    }
    const auto b = static_cast<uint8_t>(byte);
    const KeyForChar k = KeyTypingChar(b);
    if (k.key != Key::None) {
      e.key = k.key;
      if (k.shifted) e.mods = kLeftShift;
    } else {
      e.key = Key::Text;
    }
    e.text = b;
    AddKeystroke(e, events);
  }
  return events;
}

}  // namespace kq::web
