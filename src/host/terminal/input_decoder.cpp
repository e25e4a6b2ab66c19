#include "host/terminal/input_decoder.h"

#include <algorithm>

#include "host/shared/cp437.h"
#include "host/terminal/terminal_keys.h"
#include "host/shared/us_layout.h"

namespace kq {
namespace {

constexpr uint8_t kEsc = 0x1B;
// The longest escape sequence taken; anything longer is garbage (the
// longest real key report, kitty's with alternates and text, is ~40 bytes)
// and is skipped to its end, so no more than this is ever held.
constexpr size_t kMaxSequence = 128;
constexpr uint32_t kKittyFunctionalBase = 57344;

// kitty and xterm modifier bits (the field is 1 + these).
constexpr uint32_t kModShift = 1, kModAlt = 2, kModCtrl = 4, kModSuper = 8,
                   kModHyper = 16, kModMeta = 32, kModCaps = 64, kModNum = 128;
// xterm's legacy forms use 8 for Meta, which the Alt key sends.
constexpr uint32_t kLegacyMeta = 8;

bool IsParamByte(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsFinalByte(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsPrintable(uint8_t b) { return b >= 0x20 && b <= 0x7E; }

// Numeric parameters of a CSI or SS3 sequence: fields split by ';', each
// with sub-parameters split by ':'. Absent values keep their defaults.
struct Params {
  static constexpr int kFields = 4;
  static constexpr int kSubs = 4;
  static constexpr uint32_t kCap = 0xFFFFFF;
  uint32_t value[kFields][kSubs] = {};
  bool present[kFields][kSubs] = {};
  int fields = 0;

  uint32_t Get(int f, int s, uint32_t otherwise) const {
    return present[f][s] ? value[f][s] : otherwise;
  }
  bool Has(int f, int s = 0) const { return present[f][s]; }
};

Params ParseParams(const uint8_t* p, size_t n) {
  Params r;
  int f = 0, s = 0;
  r.fields = n > 0 ? 1 : 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = p[i];
    if (b == ';') {
      ++f;
      s = 0;
      ++r.fields;
    } else if (b == ':') {
      ++s;
    } else if (b >= '0' && b <= '9' && f < Params::kFields &&
               s < Params::kSubs) {
      uint32_t& v = r.value[f][s];
      v = std::min<uint32_t>(v * 10 + (b - '0'), Params::kCap);
      r.present[f][s] = true;
    }
  }
  return r;
}

Key NthKey(Key first, int n) {
  return static_cast<Key>(static_cast<int>(first) + n);
}

// One byte as a legacy terminal sends it: controls are Ctrl with a key,
// except the few keys that have a control code of their own; printable
// characters are the US key that types them, with the character as text.
KeyEvent ByteEvent(uint8_t c) {
  KeyEvent e;
  switch (c) {
    case 0x00:
      e.key = Key::Space;
      e.mods = kRightCtrl;
      return e;
    case 0x08:
    case 0x7F:
      e.key = Key::Backspace;
      return e;
    case 0x09:
      e.key = Key::Tab;
      return e;
    case 0x0A:
    case 0x0D:
      e.key = Key::Enter;
      return e;
    case 0x1B:
      e.key = Key::Escape;
      return e;
    case 0x1C:
      e.key = Key::Backslash;
      e.mods = kRightCtrl;
      return e;
    case 0x1D:
      e.key = Key::RightBracket;
      e.mods = kRightCtrl;
      return e;
    case 0x1E:
      e.key = Key::Digit6;
      e.mods = kRightCtrl;
      return e;
    case 0x1F:
      e.key = Key::Minus;
      e.mods = kRightCtrl;
      return e;
    default:
      break;
  }
  if (c < 0x20) {
    e.key = NthKey(Key::A, c - 1);
    e.mods = kRightCtrl;
  } else if (IsPrintable(c)) {
    e.key = KeyTypingChar(c).key;
    e.text = c;
  }
  return e;
}

// A character as typed text: its own key when it is ASCII, else a Text
// event when code page 437 has it. Key::None when it cannot be typed.
KeyEvent CharEvent(char32_t ch) {
  if (ch < 0x80) return ByteEvent(static_cast<uint8_t>(ch));
  KeyEvent e;
  const int byte = UnicodeToCp437(ch);
  if (byte >= 0x80) {
    e.key = Key::Text;
    e.text = static_cast<uint8_t>(byte);
  }
  return e;
}

// The code page 437 byte to report as text for a character, 0 for none.
uint8_t TextByte(char32_t ch) {
  const int byte = UnicodeToCp437(ch);
  if (byte < 0) return 0;
  const uint8_t b = static_cast<uint8_t>(byte);
  return IsPrintable(b) || b >= 0x80 ? b : 0;
}

void AddAlt(KeyEvent& e) {
  if (e.key == Key::Text) return;  // a character, not a key to hold Alt with
  if (!(e.mods & kAnyAlt)) e.mods |= kRightAlt;
  e.text = 0;  // Alt with a key types no character
}

// Which side a modifier key stands for.
struct ModifierKey {
  Key key;
  uint8_t own;
  uint8_t group;
};
constexpr ModifierKey kModifierKeys[] = {
    {Key::LeftShift, kLeftShift, kAnyShift},
    {Key::RightShift, kRightShift, kAnyShift},
    {Key::LeftCtrl, kLeftCtrl, kAnyCtrl},
    {Key::RightCtrl, kRightCtrl, kAnyCtrl},
    {Key::LeftAlt, kLeftAlt, kAnyAlt},
    {Key::RightAlt, kRightAlt, kAnyAlt},
};

const ModifierKey* FindModifier(Key key) {
  for (const ModifierKey& m : kModifierKeys)
    if (m.key == key) return &m;
  return nullptr;
}

uint8_t LockOfKey(Key key) {
  if (key == Key::CapsLock) return kCapsLock;
  if (key == Key::NumLock) return kNumLock;
  return 0;
}

KeyAction ActionOf(uint32_t eventType) {
  if (eventType == 2) return KeyAction::Repeat;
  if (eventType == 3) return KeyAction::Release;
  return KeyAction::Press;
}

}  // namespace

// One key as an escape sequence reports it, before modifiers are resolved.
struct InputDecoder::Report {
  TerminalKey key;
  uint32_t modField = 1;   // 1 + modifier bits, as sent
  uint32_t eventType = 1;  // 1 press, 2 repeat, 3 release
  uint8_t text = 0;
  bool kitty = false;          // kitty's meaning of the modifier bits
  bool locksReported = false;  // the lock bits in modField are the truth
};

void InputDecoder::Feed(const uint8_t* data, size_t size, int64_t nowMs,
                        std::vector<KeyEvent>& out) {
  if (size == 0) return;
  pending_.insert(pending_.end(), data, data + size);
  Run(false, out);
  pendingSince_ = pending_.empty() && !skipping_ ? -1 : nowMs;
}

int64_t InputDecoder::PendingDeadline() const {
  if (pendingSince_ < 0) return -1;
  return pendingSince_ + escapeTimeoutMs_;
}

void InputDecoder::Expire(std::vector<KeyEvent>& out) {
  Run(true, out);
  pending_.clear();
  skipping_ = false;
  pendingSince_ = -1;
}

void InputDecoder::SetKittyFlags(int flags) { kittyFlags_ = flags; }
int InputDecoder::KittyFlags() const { return kittyFlags_; }
int InputDecoder::KittyFlagsReply() const { return kittyReply_; }
bool InputDecoder::DeviceAttributesSeen() const { return daSeen_; }

void InputDecoder::Run(bool atEnd, std::vector<KeyEvent>& out) {
  const size_t n = pending_.size();
  size_t pos = 0;
  while (pos < n) {
    if (skipping_) {
      // The rest of an overlong sequence: its parameters, then its final.
      const uint8_t b = pending_[pos];
      if (b >= 0x20 && b <= 0x3F) {
        ++pos;
        continue;
      }
      if (IsFinalByte(b)) ++pos;
      skipping_ = false;
      continue;
    }
    size_t used = DecodeOne(pending_.data() + pos, n - pos, atEnd, out);
    if (used == 0) {
      if (!atEnd) break;
      used = n - pos;  // never stall at the end of input
    }
    pos += used;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(pos));
}

size_t InputDecoder::DecodeOne(const uint8_t* p, size_t n, bool atEnd,
                               std::vector<KeyEvent>& out) {
  const uint8_t b = p[0];
  if (b == kEsc) return DecodeEscape(p, n, atEnd, out);
  if (b < 0x80) {
    out.push_back(ByteEvent(b));
    return 1;
  }
  // UTF-8: the lead byte gives the length; the second byte's range rules
  // out overlong forms, surrogates and code points past U+10FFFF.
  size_t len;
  uint8_t lo = 0x80, hi = 0xBF;
  char32_t cp;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 1;  // not a lead byte: dropped
  }
  for (size_t i = 1; i < len; ++i) {
    if (i == n) return atEnd ? n : 0;
    const uint8_t c = p[i];
    const bool ok = i == 1 ? (c >= lo && c <= hi) : (c & 0xC0) == 0x80;
    if (!ok) return i;  // drop the broken start, decode `c` afresh
    cp = (cp << 6) | (c & 0x3F);
  }
  KeyEvent e = CharEvent(cp);
  if (e.key != Key::None) out.push_back(e);
  return len;
}

size_t InputDecoder::DecodeEscape(const uint8_t* p, size_t n, bool atEnd,
                                  std::vector<KeyEvent>& out) {
  if (n == 1) {
    if (!atEnd) return 0;
    out.push_back(ByteEvent(kEsc));
    return 1;
  }
  const uint8_t c = p[1];
  if (c == '[') return DecodeCsi(p, n, atEnd, out);
  if (c == 'O') return DecodeSs3(p, n, atEnd, out);
  if (c == kEsc) {
    // Alt with a key that sends its own escape sequence (rxvt), or Alt with
    // Escape. A third Escape means the first one stood alone.
    if (n == 2 && !atEnd) return 0;
    if (n > 2 && p[2] == kEsc) {
      out.push_back(ByteEvent(kEsc));
      return 1;
    }
    const size_t before = out.size();
    const size_t used = DecodeEscape(p + 1, n - 1, atEnd, out);
    if (used == 0) return 0;
    for (size_t i = before; i < out.size(); ++i) AddAlt(out[i]);
    return used + 1;
  }
  if (c < 0x80) {
    KeyEvent e = ByteEvent(c);
    AddAlt(e);
    out.push_back(e);
    return 2;
  }
  // Escape before a non-ASCII character: the character is what was typed
  // (there is no PC key for it to be Alt with).
  return 1;
}

size_t InputDecoder::DecodeCsi(const uint8_t* p, size_t n, bool atEnd,
                               std::vector<KeyEvent>& out) {
  if (n == 2) {
    if (!atEnd) return 0;
    KeyEvent e = ByteEvent('[');  // ESC [ and nothing more: Alt+[
    AddAlt(e);
    out.push_back(e);
    return 2;
  }
  if (p[2] == '[') {  // the Linux console's F1-F5
    if (n == 3) return atEnd ? 3 : 0;
    const TerminalKey key = LinuxConsoleFKey(p[3]);
    if (key.key == Key::None) return 3;
    Report r;
    r.key = key;
    EmitReport(r, out);
    return 4;
  }
  size_t i = 2;
  uint8_t marker = 0;
  if (p[i] >= 0x3C && p[i] <= 0x3F) marker = p[i++];
  const size_t paramStart = i;
  const size_t limit = std::min(n, kMaxSequence);
  bool malformed = false;
  while (i < limit && IsParamByte(p[i])) {
    if (p[i] >= 0x3C) malformed = true;  // a marker after the start
    ++i;
  }
  const size_t paramEnd = i;
  uint8_t final = 0;
  bool intermediates = false;
  while (i < limit && p[i] >= 0x20 && p[i] <= 0x2F) {
    // rxvt ends Shift with an editing key in '$' where a final would be.
    if (p[i] == '$' && marker == 0 && !intermediates) {
      final = '$';
      break;
    }
    intermediates = true;
    ++i;
  }
  if (i == kMaxSequence) {
    skipping_ = true;
    return i;
  }
  if (i == n) return atEnd ? n : 0;
  if (final == 0) {
    if (!IsFinalByte(p[i])) return i;  // cut short: drop what came so far
    final = p[i];
  }
  const size_t len = i + 1;
  if (malformed || intermediates) return len;
  const Params params = ParseParams(p + paramStart, paramEnd - paramStart);

  if (marker == '?') {
    if (final == 'u') {
      kittyReply_ = static_cast<int>(params.Get(0, 0, 0));
      kittyFlags_ = kittyReply_;
    } else if (final == 'c') {
      daSeen_ = true;
    }
    return len;
  }
  if (marker != 0) return len;

  const bool kitty = kittyFlags_ > 0;
  Report r;
  r.kitty = kitty;
  r.modField = params.Get(1, 0, 1);
  r.eventType = params.Get(1, 1, 1);

  if (final == 'u') {
    if (!params.Has(0)) return len;
    const uint32_t code = params.Get(0, 0, 0);
    if (code >= kKittyFunctionalBase) {
      r.key = KittyFunctionalKey(code);
      r.locksReported = kitty;
    } else {
      // A key that types a character, named by its unshifted character.
      const bool shift = ((r.modField - 1) & kModShift) != 0;
      const uint32_t shifted = params.Get(0, 1, code);
      KeyEvent base = CharEvent(shift && code >= 0x80 ? shifted : code);
      r.key.key = base.key;
      r.key.mods = base.mods;
      if (base.key == Key::Text) r.text = base.text;
      if (params.Has(2) && base.key != Key::Text)
        r.text = TextByte(params.Get(2, 0, 0));
      r.locksReported = kitty && (kittyFlags_ & 8) != 0;
    }
    EmitReport(r, out);
    return len;
  }

  if (final == '~' || final == '$' || final == '^' || final == '@') {
    const uint32_t number = params.Get(0, 0, 0);
    if (number == 27 && params.Has(2)) {
      // xterm's modifyOtherKeys: CSI 27 ; mods ; character ~
      const uint32_t ch = params.Get(2, 0, 0);
      KeyEvent base = CharEvent(ch);
      r.key.key = base.key;
      r.key.mods = base.mods;
      r.kitty = false;
      r.eventType = 1;
      const uint32_t bits = r.modField >= 1 ? r.modField - 1 : 0;
      if ((bits & ~kModShift) == 0 || base.key == Key::Text) r.text = base.text;
      EmitReport(r, out);
      return len;
    }
    r.key = TildeKey(number);
    if (final == '$') r.key.mods |= kLeftShift;
    if (final == '^') r.key.mods |= kRightCtrl;
    if (final == '@') r.key.mods |= kLeftShift | kRightCtrl;
    r.locksReported = kitty;
    EmitReport(r, out);
    return len;
  }

  // The letter forms carry 1 (or nothing) before their modifiers; other
  // numbers would be a cursor position report, never asked for.
  if (params.Get(0, 0, 1) != 1) return len;
  r.key = CsiLetterKey(final);
  r.locksReported = kitty;
  EmitReport(r, out);
  return len;
}

size_t InputDecoder::DecodeSs3(const uint8_t* p, size_t n, bool atEnd,
                               std::vector<KeyEvent>& out) {
  size_t i = 2;
  const size_t limit = std::min(n, kMaxSequence);
  while (i < limit && p[i] >= '0' && p[i] <= ';') ++i;
  if (i == kMaxSequence) {
    skipping_ = true;
    return i;
  }
  if (i == n) {
    if (!atEnd) return 0;
    if (n > 2) return n;
  }
  if (i == n || !IsFinalByte(p[i])) {
    if (i > 2) return i;          // parameters but no end: dropped
    KeyEvent e = ByteEvent('O');  // ESC O with nothing of SS3 after it
    AddAlt(e);
    out.push_back(e);
    return 2;
  }
  // Old xterms put the modifier on SS3 keys as their only parameter.
  const Params params = ParseParams(p + 2, i - 2);
  Report r;
  r.key = Ss3Key(p[i]);
  r.modField =
      params.fields > 0
          ? params.Get(std::min(params.fields, Params::kFields) - 1, 0, 1)
          : 1;
  EmitReport(r, out);
  return i + 1;
}

uint8_t InputDecoder::ResolveSide(bool held, uint8_t group, uint8_t fallback) {
  if (!held) {
    heldMods_ &= static_cast<uint8_t>(~group);
    return 0;
  }
  const uint8_t side = heldMods_ & group;
  return side ? side : fallback;
}

void InputDecoder::EmitReport(const Report& r, std::vector<KeyEvent>& out) {
  if (r.key.key == Key::None) return;
  if (r.modField == 0 || r.modField > 256) return;  // no terminal sends this
  const uint32_t bits = r.modField - 1;
  bool shift = bits & kModShift;
  bool ctrl = bits & kModCtrl;
  bool alt;
  if (r.kitty) {
    // Super and Hyper have no PC key; such a combination is not a PC key.
    if (bits & (kModSuper | kModHyper)) return;
    alt = bits & (kModAlt | kModMeta);
  } else {
    alt = bits & (kModAlt | kLegacyMeta);
  }

  KeyEvent e;
  e.key = r.key.key;
  e.action = ActionOf(r.eventType);
  e.text = r.text;

  // The modifier bits say "a Shift"; the modifier keys seen held say which.
  const ModifierKey* self = FindModifier(e.key);
  if (self) {
    if (e.action == KeyAction::Release)
      heldMods_ &= static_cast<uint8_t>(~self->own);
    else
      heldMods_ |= self->own;
  }
  uint8_t mods = r.key.mods;
  struct Group {
    bool held;
    uint8_t group;
    uint8_t fallback;
  };
  const Group groups[] = {{shift, kAnyShift, kLeftShift},
                          {ctrl, kAnyCtrl, kRightCtrl},
                          {alt, kAnyAlt, kRightAlt}};
  for (const Group& g : groups) {
    if (self && self->group == g.group)
      mods |= heldMods_ & g.group;  // its own bit is the state before
    else
      mods |= ResolveSide(g.held, g.group, g.fallback);
  }
  e.mods = mods;
  if (r.key.mods & kAnyCtrl) e.text = 0;

  ApplyLocks(r, static_cast<uint8_t>(bits), e);
  out.push_back(e);
}

void InputDecoder::ApplyLocks(const Report& r, uint8_t bits, KeyEvent& e) {
  constexpr uint8_t kBoth = kCapsLock | kNumLock;
  if (!r.locksReported) {
    // Only the kind of keypad code says something about Num Lock then, and
    // not with Shift, which turns the keypad over.
    if (r.key.numLock >= 0 && !(e.mods & kAnyShift)) {
      e.locksKnown = kNumLock;
      e.locksOn = r.key.numLock ? kNumLock : 0;
    }
    return;
  }
  const uint8_t reported = static_cast<uint8_t>(
      (bits & kModCaps ? kCapsLock : 0) | (bits & kModNum ? kNumLock : 0));
  const uint8_t lock = LockOfKey(e.key);
  const uint8_t sure = kBoth & static_cast<uint8_t>(~lock);
  locksKnown_ |= sure;
  locksOn_ = static_cast<uint8_t>((locksOn_ & ~sure) | (reported & sure));
  e.locksKnown = sure;
  e.locksOn = reported & sure;
  if (!lock || !(locksKnown_ & lock)) return;
  // A lock key reports the state from before it; the press toggles it.
  if (e.action == KeyAction::Press) {
    if (reported & lock)
      locksOn_ &= static_cast<uint8_t>(~lock);
    else
      locksOn_ |= lock;
  }
  e.locksKnown |= lock;
  e.locksOn |= locksOn_ & lock;
}

}  // namespace kq
