// The Open Typing store: 4096 characters filled from the front, line breaks
// kept as the two characters 13 and 10. One store for the whole run, set up
// once at start-up; Open Typing clears it each time the student starts.
#pragma once

#include <cstdint>
#include <string_view>

namespace kq {

constexpr uint16_t kTextBufferSize = 4096;

// Sets the store up, empty (the start-up step that obtains the work areas).
void ObtainTextBuffer();
// Back to the state before start-up obtained it: empty, every character 0.
void ResetTextBuffer();

void ClearText();
// Appends all of `text` or, when the buffer is full or the text does not
// fit, none of it: the bell rings (through the ordinary text output) and the
// result is false. The empty text fits anywhere but in a full buffer.
bool AppendText(std::string_view text);
// Removes the last n characters if there are that many; false otherwise.
bool DropLast(uint16_t n);
uint16_t UsedCount();
uint16_t FreeCount();
bool IsEmpty();
bool IsFull();
// The stored character at position p, 1 to UsedCount(); 0 outside that.
uint8_t TextCharAt(uint16_t p);

}  // namespace kq
