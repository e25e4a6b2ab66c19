// The key reader of the typing activities.
#include "kit/crt.h"
#include "kit/key_codes.h"
#include "screen/keyboard_utils.h"
#include "screen/sound_cues.h"
#include "screen/speech_line.h"
#include "typing/typed_line.h"

namespace kq {
namespace {

// The byte after a 0 is a scan code, which is never a Ctrl-S or Ctrl-V.
bool scanCodeNext = false;

}  // namespace

void ResetTypingKeyReader() { scanCodeNext = false; }

uint8_t ReadTypingKey() {
  uint8_t key = kit::ReadKey();
  bool isScanCode = scanCodeNext;
  scanCodeNext = !isScanCode && key == 0;
  if (!isScanCode && key == kCtrlS) {
    SoundCuesOn = !SoundCuesOn;
  } else if (!isScanCode && key == kCtrlV) {
    SpeechLineOff = !SpeechLineOff;
  } else if (key != 0) {
    KeyTick();
  }
  ReadShiftState();
  if (ShiftState.CapsLockOn) Say("Caps on", false, false, CharSet{});
  return key;
}

}  // namespace kq
