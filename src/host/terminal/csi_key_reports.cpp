#include "host/terminal/csi_key_reports.h"

#include "host/terminal/key_bytes.h"

namespace kq {
namespace {

constexpr uint32_t kKittyFunctionalBase = 57344;
// kitty's "report all keys as escape codes" flag, which also makes it
// report the lock state with every key.
constexpr int kKittyAllKeysFlag = 8;

// What every key family starts from: the modifier field and event type.
KeyReport BaseReport(const CsiSequence& seq, int kittyFlags) {
  KeyReport r;
  r.kitty = kittyFlags > 0;
  r.modField = seq.params.Get(1, 0, 1);
  r.eventType = seq.params.Get(1, 1, 1);
  return r;
}

}  // namespace

std::optional<KeyReport> KittyKeyReport(const CsiSequence& seq,
                                        int kittyFlags) {
  const CsiParams& params = seq.params;
  if (!params.Has(0)) return std::nullopt;
  KeyReport r = BaseReport(seq, kittyFlags);
  const uint32_t code = params.Get(0, 0, 0);
  if (code >= kKittyFunctionalBase) {
    r.key = KittyFunctionalKey(code);
    r.locksReported = r.kitty;
    return r;
  }
  // A key that types a character, named by its unshifted character.
  const bool shift = ((r.modField - 1) & kModShift) != 0;
  const uint32_t shifted = params.Get(0, 1, code);
  KeyEvent base = CharEvent(shift && code >= 0x80 ? shifted : code);
  r.key.key = base.key;
  r.key.mods = base.mods;
  if (base.key == Key::Text) r.text = base.text;
  if (params.Has(2) && base.key != Key::Text)
    r.text = TextByte(params.Get(2, 0, 0));
  r.locksReported = r.kitty && (kittyFlags & kKittyAllKeysFlag) != 0;
  return r;
}

std::optional<KeyReport> TildeKeyReport(const CsiSequence& seq,
                                        int kittyFlags) {
  const CsiParams& params = seq.params;
  KeyReport r = BaseReport(seq, kittyFlags);
  const uint32_t number = params.Get(0, 0, 0);
  if (number == 27 && params.Has(2)) {
    // xterm's modifyOtherKeys: CSI 27 ; mods ; character ~
    KeyEvent base = CharEvent(params.Get(2, 0, 0));
    r.key.key = base.key;
    r.key.mods = base.mods;
    r.kitty = false;
    r.eventType = 1;
    const uint32_t bits = r.modField >= 1 ? r.modField - 1 : 0;
    if ((bits & ~kModShift) == 0 || base.key == Key::Text) r.text = base.text;
    return r;
  }
  r.key = TildeKey(number);
  if (seq.final == '$') r.key.mods |= kLeftShift;
  if (seq.final == '^') r.key.mods |= kRightCtrl;
  if (seq.final == '@') r.key.mods |= kLeftShift | kRightCtrl;
  r.locksReported = r.kitty;
  return r;
}

std::optional<KeyReport> LetterKeyReport(const CsiSequence& seq,
                                         int kittyFlags) {
  // The letter forms carry 1 (or nothing) before their modifiers; other
  // numbers would be a cursor position report, never asked for.
  if (seq.params.Get(0, 0, 1) != 1) return std::nullopt;
  KeyReport r = BaseReport(seq, kittyFlags);
  r.key = CsiLetterKey(seq.final);
  r.locksReported = r.kitty;
  return r;
}

std::optional<KeyReport> CsiKeyReport(const CsiSequence& seq, int kittyFlags) {
  switch (seq.final) {
    case 'u':
      return KittyKeyReport(seq, kittyFlags);
    case '~':
    case '$':
    case '^':
    case '@':
      return TildeKeyReport(seq, kittyFlags);
    default:
      return LetterKeyReport(seq, kittyFlags);
  }
}

}  // namespace kq
