#include "host/terminal/input_decoder.h"

#include <algorithm>

#include "host/terminal/control_sequence.h"
#include "host/terminal/key_bytes.h"
#include "host/terminal/terminal_keys.h"

namespace kq {
namespace {

constexpr uint8_t kEsc = 0x1B;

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
    KeyReport r;
    r.key = LinuxConsoleFKey(p[3]);
    if (r.key.key == Key::None) return 3;
    EmitReport(r, out);
    return 4;
  }
  const CsiRead read = ReadCsi(p, n, atEnd);
  switch (read.outcome) {
    case CsiRead::NeedMore:
      return 0;
    case CsiRead::Overlong:
      skipping_ = true;
      break;
    case CsiRead::Dropped:
      break;
    case CsiRead::Complete:
      if (read.sequence.marker == '?') {
        TakeReply(read.sequence);
      } else if (read.sequence.marker == 0) {
        if (auto report = CsiKeyReport(read.sequence, kittyFlags_))
          EmitReport(*report, out);
      }
      break;
  }
  return read.used;
}

void InputDecoder::TakeReply(const CsiSequence& seq) {
  if (seq.final == 'u') {
    kittyReply_ = static_cast<int>(seq.params.Get(0, 0, 0));
    kittyFlags_ = kittyReply_;
  } else if (seq.final == 'c') {
    daSeen_ = true;
  }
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
  const CsiParams params = ParseCsiParams(p + 2, i - 2);
  KeyReport r;
  r.key = Ss3Key(p[i]);
  r.modField =
      params.fields > 0
          ? params.Get(std::min(params.fields, CsiParams::kFields) - 1, 0, 1)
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

void InputDecoder::EmitReport(const KeyReport& r, std::vector<KeyEvent>& out) {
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

void InputDecoder::ApplyLocks(const KeyReport& r, uint8_t bits, KeyEvent& e) {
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
