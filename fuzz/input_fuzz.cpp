// Terminal bytes through the input decoder and the BIOS keyboard model.
//
// Input layout: byte 0 picks the kitty flags, byte 1 seeds the chunk sizes
// and the timing; the rest is what the terminal sends. The same bytes are
// also fed in one piece: with no timeout in between, how the bytes were
// split must not change what they decode to.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <unordered_set>
#include <vector>

#include "host/terminal/input_decoder.h"
#include "kit/bios_keyboard.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckEvent(const kq::KeyEvent& e) {
  Check(e.key != kq::Key::None && e.key < kq::Key::Count_);
  Check(e.action <= kq::KeyAction::Release);
  Check((e.mods & ~0x3F) == 0);
  Check((e.locksKnown & ~(kq::kCapsLock | kq::kNumLock | kq::kScrollLock)) ==
        0);
  // Text is a printable character; a Text key always has one.
  Check(e.text == 0 || (e.text >= 0x20 && e.text != 0x7F));
  if (e.key == kq::Key::Text) Check(e.text >= 0x80);
}

bool SameEvents(const std::vector<kq::KeyEvent>& a,
                const std::vector<kq::KeyEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].key != b[i].key || a[i].mods != b[i].mods ||
        a[i].action != b[i].action || a[i].locksKnown != b[i].locksKnown ||
        (a[i].locksOn & a[i].locksKnown) != (b[i].locksOn & b[i].locksKnown) ||
        a[i].text != b[i].text)
      return false;
  }
  return true;
}

// Every key word the model's tables give: each key, pressed with every set
// of modifiers and lock states, without a character from the terminal.
const std::unordered_set<uint16_t>& TableWords() {
  static const std::unordered_set<uint16_t> words = [] {
    std::unordered_set<uint16_t> all;
    for (int k = 1; k < static_cast<int>(kq::Key::Count_); ++k) {
      if (static_cast<kq::Key>(k) == kq::Key::Text) continue;
      for (unsigned mods = 0; mods < 64; ++mods) {
        for (unsigned locks = 0; locks < 8; ++locks) {
          kq::KeyEvent e;
          e.key = static_cast<kq::Key>(k);
          e.mods = static_cast<uint8_t>(mods);
          e.locksKnown = kq::kCapsLock | kq::kNumLock | kq::kScrollLock;
          e.locksOn = static_cast<uint8_t>(locks);
          kq::BiosFlags flags;
          if (std::optional<uint16_t> w = kq::TranslateKeyEvent(e, flags))
            all.insert(*w);
        }
      }
    }
    return all;
  }();
  return words;
}

// A word is in the tables, or carries the character the terminal sent.
void CheckWord(const kq::KeyEvent& e, uint16_t word) {
  Check(TableWords().count(word) != 0 ||
        (e.text != 0 && (word & 0xFF) == e.text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static constexpr int kFlags[] = {0, 1, 3, 8, 11, 15, 27, 31};
  const int flags = kFlags[data[0] & 7];
  const bool timeouts = data[0] & 8;
  uint32_t rng = data[1] * 2654435761u + 1;
  auto next = [&rng] {
    rng = rng * 1103515245u + 12345u;
    return rng >> 16;
  };
  const uint8_t* bytes = data + 2;
  const size_t n = size - 2;

  kq::InputDecoder chunked;
  chunked.SetKittyFlags(flags);
  std::vector<kq::KeyEvent> events;
  int64_t now = 0;
  for (size_t pos = 0; pos < n;) {
    const size_t len = std::min<size_t>(1 + next() % 16, n - pos);
    chunked.Feed(bytes + pos, len, now, events);
    pos += len;
    const int64_t deadline = chunked.PendingDeadline();
    Check(deadline == -1 || deadline > now);
    now += timeouts ? next() % 40 : 1;
    if (timeouts && deadline >= 0 && deadline <= now) chunked.Expire(events);
  }
  chunked.Expire(events);
  Check(chunked.PendingDeadline() == -1);

  if (!timeouts) {
    kq::InputDecoder whole;
    whole.SetKittyFlags(flags);
    std::vector<kq::KeyEvent> once;
    whole.Feed(bytes, n, 0, once);
    whole.Expire(once);
    Check(SameEvents(events, once));
  }

  kq::BiosFlags biosFlags;
  for (const kq::KeyEvent& e : events) {
    CheckEvent(e);
    std::optional<uint16_t> word = kq::TranslateKeyEvent(e, biosFlags);
    if (!word) continue;
    if (e.action == kq::KeyAction::Release) {
      // Only the release of Alt that ends an Alt-keypad entry gives a word:
      // the entered number's character, with scan code 0.
      Check(e.key == kq::Key::LeftAlt || e.key == kq::Key::RightAlt);
      Check((*word >> 8) == 0 && (*word & 0xFF) != 0);
      continue;
    }
    CheckWord(e, *word);
  }
  return 0;
}
