// The key reader of the typing activities.
#include "kit/crt.h"
#include "kit/key_codes.h"
#include "screen/keyboard_utils.h"
#include "screen/sound_cues.h"
#include "screen/speech_line.h"
#include "typing/typed_line.h"

namespace kq {
namespace {

// The byte after a 0 is a scan code, which is never a switch key.
bool scanCodeNext = false;

}  // namespace

void ResetTypingKeyReader() { scanCodeNext = false; }

uint8_t ReadTypingKey() {
  uint8_t key = kit::ReadKey();
  bool isScanCode = scanCodeNext;
  scanCodeNext = !isScanCode && key == 0;
  const bool switched = !isScanCode && ApplySwitchKey(key);
  if (!switched && key != 0) KeyTick();
  ReadShiftState();
  if (ShiftState.CapsLockOn) Say("Caps on", false, false, CharSet{});
  return key;
}

}  // namespace kq
