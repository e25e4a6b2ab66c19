#include "opentyping/text_buffer.h"

#include <array>

#include "kit/crt.h"

namespace kq {
namespace {

// A fixed store rather than one taken from the heap: there is exactly one
// for the run, and obtaining it cannot fail.
struct TextStore {
  std::array<uint8_t, kTextBufferSize> characters{};
  uint16_t nextPosition = 1;  // 1 (empty) to 4097 (full)
};
TextStore store;

// The display's own beep: the bell character through the ordinary output,
// heard even while the speaker cues are off.
void RingBell() { kit::Write("\a"); }

}  // namespace

void ObtainTextBuffer() { store.nextPosition = 1; }

void ResetTextBuffer() { store = TextStore{}; }

void ClearText() { store.nextPosition = 1; }

bool AppendText(std::string_view text) {
  if (IsFull()) {
    RingBell();
    return false;
  }
  if (text.empty()) return true;
  if (text.size() > FreeCount()) {
    RingBell();
    return false;
  }
  for (char c : text)
    store.characters[store.nextPosition++ - 1] = static_cast<uint8_t>(c);
  return true;
}

bool DropLast(uint16_t n) {
  if (UsedCount() < n) return false;
  store.nextPosition = static_cast<uint16_t>(store.nextPosition - n);
  return true;
}

uint16_t UsedCount() { return static_cast<uint16_t>(store.nextPosition - 1); }

uint16_t FreeCount() {
  return static_cast<uint16_t>(kTextBufferSize + 1 - store.nextPosition);
}

bool IsEmpty() { return store.nextPosition == 1; }

bool IsFull() { return store.nextPosition == kTextBufferSize + 1; }

uint8_t TextCharAt(uint16_t p) {
  if (p < 1 || p > UsedCount()) return 0;
  return store.characters[p - 1];
}

}  // namespace kq
