#include "kit/bios_keyboard.h"

namespace kq {

void BiosKeyboard::OnKeyEvent(const KeyEvent& event) {
  std::optional<uint16_t> word = TranslateKeyEvent(event, flags);
  if (!word) return;
  // Ctrl-Break empties the buffer before its word 0 goes in.
  if (*word == 0) count_ = 0;
  // A full buffer drops the keystroke, as the BIOS does.
  if (count_ == kBufferSize) return;
  buffer_[(head_ + count_) % kBufferSize] = *word;
  ++count_;
}

uint16_t BiosKeyboard::Pop() {
  uint16_t word = buffer_[head_];
  head_ = (head_ + 1) % kBufferSize;
  --count_;
  ++taken_;
  return word;
}

void BiosKeyboard::Clear() {
  taken_ += static_cast<uint64_t>(count_);
  head_ = 0;
  count_ = 0;
  flags = {};
}

}  // namespace kq
