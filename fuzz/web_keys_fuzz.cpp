// Messages a page might send through the browser key reader, the key
// mapper and the BIOS keyboard model.
//
// Input layout: messages separated by newlines. A message that is read
// must be exactly what the page writes for what was read (the reader takes
// one spelling of each key event, no other), and every event it makes must
// be one the keyboard model can take.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/web/browser_keys.h"
#include "kit/bios_keyboard.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string Utf8(char32_t c) {
  std::string out;
  if (c == 0) return out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// What the page writes for `key`.
std::string Written(const kq::web::BrowserKey& key) {
  const char action = key.action == kq::KeyAction::Press    ? 'd'
                      : key.action == kq::KeyAction::Repeat ? 'r'
                                                            : 'u';
  return std::string(1, action) + std::string(key.code) + "," +
         std::to_string(key.location) + "," + std::to_string(key.mods) + "," +
         std::to_string(key.locks) + "," + Utf8(key.character);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  kq::web::BrowserKeyMapper mapper;
  kq::BiosFlags flags;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view message = input.substr(start, end - start);
    start = end + 1;
    const auto key = kq::web::ParseKeyMessage(message);
    if (!key) continue;
    Check(Written(*key) == message);
    const auto event = mapper.Map(*key);
    if (!event) continue;
    Check(event->key != kq::Key::None && event->key < kq::Key::Text);
    Check((event->mods & ~0x3F) == 0);
    Check(event->text == 0 || (event->text >= 0x20 && event->text != 0x7F));
    kq::TranslateKeyEvent(*event, flags);
  }
  return 0;
}
