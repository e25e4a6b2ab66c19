/*
 * Feeds terminal bytes to InputDecoder and compares the key events that come out with expected
 * ones written as Ev. The session tests are tables of Rows that RunSession plays through a
 * decoder, once with each row whole and once byte by byte. Both sides are turned into text by
 * Describe, so a mismatch shows as two readable strings. The decoder carries held modifiers, lock
 * states and kitty flags from one row to the next, so the order of rows in a table is part of the
 * test. The timing tests call the decoder directly with made-up clock values, and Expire settles
 * whatever bytes it still holds.
 */
#include "host/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kq {
namespace {

// The two locks a kitty modifier field can tell about. Scroll Lock is not among them, so no test
// expects it as known.
constexpr uint8_t kBoth = kCapsLock | kNumLock;

// An expected event, written with chained setters.
struct Ev {
  Key key;
  uint8_t mods = 0;
  KeyAction action = KeyAction::Press;
  // Bits of the locks whose state the decoder claims to know; `on` holds their values. A lock
  // missing here is unknown, which is not the same as off.
  uint8_t known = 0;
  uint8_t on = 0;
  // The character typed, as a code page 437 byte (0x82 is e acute), or 0 when the event carries no
  // text.
  uint8_t text = 0;

  explicit Ev(Key k) : key(k) {}
  // The setters work on a copy, so one Ev can serve as the base of several events. M replaces the
  // modifiers and does not add to them: M(a).M(b) leaves just b.
  Ev M(uint8_t m) const {
    Ev e = *this;
    e.mods = m;
    return e;
  }
  Ev Rep() const {
    Ev e = *this;
    e.action = KeyAction::Repeat;
    return e;
  }
  Ev Rel() const {
    Ev e = *this;
    e.action = KeyAction::Release;
    return e;
  }
  Ev L(uint8_t k, uint8_t o) const {
    Ev e = *this;
    e.known = k;
    e.on = o;
    return e;
  }
  Ev T(uint8_t t) const {
    Ev e = *this;
    e.text = t;
    return e;
  }
};

using Evs = std::vector<Ev>;

// Shared by the two overloads below, so actual and expected events are printed in the same form.
// Masking `on` with `known` keeps the value of an unknown lock from causing a mismatch: with only
// Num Lock known, a set Caps Lock bit prints as 0.
std::string Describe(Key key, uint8_t mods, KeyAction action, uint8_t known,
                     uint8_t on, uint8_t text) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "{key %d mods %02x %s locks %x/%x text %02x}",
                static_cast<int>(key), mods,
                action == KeyAction::Press    ? "press"
                : action == KeyAction::Repeat ? "repeat"
                                              : "release",
                known, on & known, text);
  return buf;
}

// No events give an empty string, which is what a row expecting {} compares against.
std::string Describe(const std::vector<KeyEvent>& events) {
  std::string s;
  for (const KeyEvent& e : events)
    s += Describe(e.key, e.mods, e.action, e.locksKnown, e.locksOn, e.text);
  return s;
}

std::string Describe(const Evs& events) {
  std::string s;
  for (const Ev& e : events)
    s += Describe(e.key, e.mods, e.action, e.known, e.on, e.text);
  return s;
}

// Feeds `bytes` in chunks of `chunk` bytes (0: all at once), one
// millisecond apart, so pending bytes never time out.
std::vector<KeyEvent> Feed(InputDecoder& d, std::string_view bytes,
                           size_t chunk = 0, int64_t t = 1000) {
  std::vector<KeyEvent> out;
  // With empty input the chunk stays 0, but the loop below then never runs, so it cannot spin.
  // RunSession relies on this when it has no query replies.
  if (chunk == 0) chunk = bytes.size();
  for (size_t i = 0; i < bytes.size(); i += chunk) {
    // The last chunk may be shorter: 5004 bytes in chunks of 7 make 714 full ones and a last one
    // of 6.
    const size_t n = std::min(chunk, bytes.size() - i);
    // The clock starts again at t on each call, so with the default every row begins at 1000.
    // RunSession therefore settles pending bytes before it goes on to the next row.
    d.Feed(reinterpret_cast<const uint8_t*>(bytes.data() + i), n, t++, out);
  }
  return out;
}

// A key pressed and released with the same modifiers and locks (kitty).
Evs Tap(Ev e) { return {e, e.Rel()}; }

// A key tapped while a modifier key is held (kitty): the modifier's press
// and release, and the key with the modifier.
Evs Chord(Key modifier, uint8_t bit, Ev e) {
  // A modifier's press already carries its own bit and its release no longer does. For Shift+a
  // that gives Shift down with Shift, a down and up with Shift, then Shift up with no modifiers.
  // The modifier's events take their lock state from the key's.
  return {Ev(modifier).M(bit).L(e.known, e.on), e.M(bit), e.M(bit).Rel(),
          Ev(modifier).L(e.known, e.on).Rel()};
}

Evs Many(int n, Ev e) { return Evs(static_cast<size_t>(n), e); }

Evs Join(std::initializer_list<Evs> parts) {
  Evs all;
  for (const Evs& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Row {
  const char* name;
  // A std::string rather than a char pointer, so that a row can hold a NUL byte.
  std::string bytes;
  Evs expected;
};

// Runs a recorded session through one decoder, row by row, whole and then
// byte by byte, and checks every event.
void RunSession(const std::vector<Row>& rows, int kittyFlags,
                std::string_view queryReplies = {}) {
  // Each pass has a fresh decoder, so the second starts without the modifiers and locks learned in
  // the first. Byte by byte, each sequence is cut at every place it can be, and the events must
  // come out the same.
  for (size_t chunk : {size_t{0}, size_t{1}}) {
    SCOPED_TRACE(chunk ? "byte by byte" : "whole rows");
    InputDecoder d;
    d.SetKittyFlags(kittyFlags);
    // Terminal replies must not turn into keys, but they may change the decoder's state for the
    // rows that follow.
    EXPECT_TRUE(Feed(d, queryReplies, chunk).empty());
    for (const Row& row : rows) {
      std::vector<KeyEvent> got = Feed(d, row.bytes, chunk);
      if (d.PendingDeadline() >= 0) d.Expire(got);  // a lone Escape
      EXPECT_EQ(Describe(got), Describe(row.expected)) << row.name;
    }
  }
}

// Keeping ESC apart from the rest matters where a hex digit follows: written as one literal, the a
// of Alt+a would be read as part of the \x escape.
std::string Esc(std::string_view s) { return "\x1b" + std::string(s); }

// kitty 0.26 with flags 11 (disambiguate, event types, all keys as escape
// codes), the session recorded row by row.
TEST(InputDecoderTest, KittyFlags11Session) {
  // The three helpers differ only in which lock is on. With all keys sent as escape codes even a
  // plain letter reports both locks, so both are always known here.
  auto K = [](Key k) { return Ev(k).L(kBoth, 0); };
  auto Caps = [](Key k) { return Ev(k).L(kBoth, kCapsLock); };
  auto Num = [](Key k) { return Ev(k).L(kBoth, kNumLock); };
  // The modifier field is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Super 8, Caps Lock 64, Num
  // Lock 128. So 5 is Ctrl, 66 is Shift with Caps Lock, and a missing field means 1, nothing held.
  // After the colon, 2 is a repeat and 3 a release. In the "Caps_Lock off" row press and release
  // both say 65, with the lock bit still set, yet both events must show it off: a lock key's own
  // report does not settle its lock.
  const std::vector<Row> rows = {
      {"a", Esc("[97u") + Esc("[97;1:3u"), Tap(K(Key::A))},
      {"Shift+a",
       Esc("[57441u") + Esc("[97;2u") + Esc("[97;2:3u") + Esc("[57441;2:3u"),
       Chord(Key::LeftShift, kLeftShift, K(Key::A))},
      {"Ctrl+a",
       Esc("[57442u") + Esc("[97;5u") + Esc("[97;5:3u") + Esc("[57442;5:3u"),
       Chord(Key::LeftCtrl, kLeftCtrl, K(Key::A))},
      {"Alt+a",
       Esc("[57443u") + Esc("[97;3u") + Esc("[97;3:3u") + Esc("[57443;3:3u"),
       Chord(Key::LeftAlt, kLeftAlt, K(Key::A))},
      {"Ctrl+Alt+a",
       Esc("[57442u") + Esc("[57443;5u") + Esc("[97;7u") + Esc("[97;7:3u") +
           Esc("[57443;7:3u") + Esc("[57442;5:3u"),
       {K(Key::LeftCtrl).M(kLeftCtrl), K(Key::LeftAlt).M(kLeftCtrl | kLeftAlt),
        K(Key::A).M(kLeftCtrl | kLeftAlt),
        K(Key::A).M(kLeftCtrl | kLeftAlt).Rel(),
        K(Key::LeftAlt).M(kLeftCtrl).Rel(), K(Key::LeftCtrl).Rel()}},
      {"a held",
       [] {
         std::string s = Esc("[97u");
         // Eleven repeats between one press and one release make 13 events; the count has to agree
         // with Many(11, ...) below.
         for (int i = 0; i < 11; ++i) s += Esc("[97;1:2u");
         return s + Esc("[97;1:3u");
       }(),
       Join({{K(Key::A)}, Many(11, K(Key::A).Rep()), {K(Key::A).Rel()}})},
      // The lock key reports the state from before; the press toggles it.
      {"Caps_Lock on", Esc("[57358u") + Esc("[57358;65:3u"),
       Tap(Caps(Key::CapsLock))},
      {"a, Caps Lock on", Esc("[97;65u") + Esc("[97;65:3u"), Tap(Caps(Key::A))},
      {"Shift+a, Caps Lock on",
       Esc("[57441;65u") + Esc("[97;66u") + Esc("[97;66:3u") +
           Esc("[57441;66:3u"),
       Chord(Key::LeftShift, kLeftShift, Caps(Key::A))},
      {"Caps_Lock off", Esc("[57358;65u") + Esc("[57358;65:3u"),
       Tap(K(Key::CapsLock))},
      {"7", Esc("[55u") + Esc("[55;1:3u"), Tap(K(Key::Digit7))},
      {"keypad 7, Num Lock off", Esc("[57423u") + Esc("[57423;1:3u"),
       Tap(K(Key::Kp7))},
      {"Num_Lock on", Esc("[57360u") + Esc("[57360;129:3u"),
       Tap(Num(Key::NumLock))},
      {"keypad 7, Num Lock on", Esc("[57406;129u") + Esc("[57406;129:3u"),
       Tap(Num(Key::Kp7))},
      {"a, Num Lock on", Esc("[97;129u") + Esc("[97;129:3u"), Tap(Num(Key::A))},
      {"Home, Num Lock on", Esc("[1;129H") + Esc("[1;129:3H"),
       Tap(Num(Key::Home))},
      {"Num_Lock off", Esc("[57360;129u") + Esc("[57360;129:3u"),
       Tap(K(Key::NumLock))},
      {"Home", Esc("[H") + Esc("[1;1:3H"), Tap(K(Key::Home))},
      {"keypad 0", Esc("[57425u") + Esc("[57425;1:3u"), Tap(K(Key::Kp0))},
      {"Insert", Esc("[2~") + Esc("[2;1:3~"), Tap(K(Key::Insert))},
      {"keypad .", Esc("[57426u") + Esc("[57426;1:3u"), Tap(K(Key::KpDecimal))},
      {"Delete", Esc("[3~") + Esc("[3;1:3~"), Tap(K(Key::Delete))},
      {"keypad 4", Esc("[57417u") + Esc("[57417;1:3u"), Tap(K(Key::Kp4))},
      {"Left", Esc("[D") + Esc("[1;1:3D"), Tap(K(Key::Left))},
      {"Return", Esc("[13u") + Esc("[13;1:3u"), Tap(K(Key::Enter))},
      {"KP_Enter", Esc("[57414u") + Esc("[57414;1:3u"), Tap(K(Key::KpEnter))},
      {"Tab", Esc("[9u") + Esc("[9;1:3u"), Tap(K(Key::Tab))},
      {"Shift+Tab",
       Esc("[57441u") + Esc("[9;2u") + Esc("[9;2:3u") + Esc("[57441;2:3u"),
       Chord(Key::LeftShift, kLeftShift, K(Key::Tab))},
      {"BackSpace", Esc("[127u") + Esc("[127;1:3u"), Tap(K(Key::Backspace))},
      {"space", Esc("[32u") + Esc("[32;1:3u"), Tap(K(Key::Space))},
      {"Shift_L press", Esc("[57441u"), {K(Key::LeftShift).M(kLeftShift)}},
      {"Shift_L release", Esc("[57441;2:3u"), {K(Key::LeftShift).Rel()}},
      {"Shift_R tap",
       Esc("[57447u") + Esc("[57447;2:3u"),
       {K(Key::RightShift).M(kRightShift), K(Key::RightShift).Rel()}},
      {"Control_L tap",
       Esc("[57442u") + Esc("[57442;5:3u"),
       {K(Key::LeftCtrl).M(kLeftCtrl), K(Key::LeftCtrl).Rel()}},
      {"Alt_L tap",
       Esc("[57443u") + Esc("[57443;3:3u"),
       {K(Key::LeftAlt).M(kLeftAlt), K(Key::LeftAlt).Rel()}},
      {"Super_L tap", Esc("[57444u") + Esc("[57444;9:3u"), {}},
      {"Escape", Esc("[27u") + Esc("[27;1:3u"), Tap(K(Key::Escape))},
      {"F1", Esc("[P") + Esc("[1;1:3P"), Tap(K(Key::F1))},
      {"Shift+F1",
       Esc("[57441u") + Esc("[1;2P") + Esc("[1;2:3P") + Esc("[57441;2:3u"),
       Chord(Key::LeftShift, kLeftShift, K(Key::F1))},
      {"F3", Esc("[R") + Esc("[1;1:3R"), Tap(K(Key::F3))},
      {"F11", Esc("[23~") + Esc("[23;1:3~"), Tap(K(Key::F11))},
      {"Pause", Esc("[57362u") + Esc("[57362;1:3u"), Tap(K(Key::Pause))},
      {"Ctrl+Pause",
       Esc("[57442u") + Esc("[57362;5u") + Esc("[57362;5:3u") +
           Esc("[57442;5:3u"),
       Chord(Key::LeftCtrl, kLeftCtrl, K(Key::Pause))},
      {"Scroll_Lock", Esc("[57359u") + Esc("[57359;1:3u"),
       Tap(K(Key::ScrollLock))},
  };
  // Flags 0 here: the flags reply in the query answers switches them on.
  RunSession(rows, 0, Esc("[?11u") + Esc("[?62;c"));
}

// kitty with flags 1 (disambiguate only): text keys stay plain bytes and
// carry no lock state; functional keys come with it.
TEST(InputDecoderTest, KittyFlags1Session) {
  auto F = [](Key k) { return Ev(k).L(kBoth, 0); };
  // Here the modifier keys send nothing themselves, so the side held is unknown and a fixed one is
  // expected: left for Shift, right for Ctrl and Alt. A plain "A" may come from Shift or from Caps
  // Lock, so both rows expect the same event, with the text but no modifier. A held key arrives as
  // eleven equal bytes and so as presses, not repeats.
  const std::vector<Row> rows = {
      {"a", "a", {Ev(Key::A).T('a')}},
      {"Shift+a", "A", {Ev(Key::A).T('A')}},
      {"Ctrl+a", Esc("[97;5u"), {Ev(Key::A).M(kRightCtrl)}},
      {"Alt+a", Esc("[97;3u"), {Ev(Key::A).M(kRightAlt)}},
      {"Ctrl+Alt+a", Esc("[97;7u"), {Ev(Key::A).M(kRightCtrl | kRightAlt)}},
      {"a held", "aaaaaaaaaaa", Many(11, Ev(Key::A).T('a'))},
      {"a, Caps Lock on", "A", {Ev(Key::A).T('A')}},
      {"Shift+a, Caps Lock on", "a", {Ev(Key::A).T('a')}},
      {"keypad 7, Num Lock off", Esc("[57423u"), {F(Key::Kp7)}},
      {"keypad 7, Num Lock on", "7", {Ev(Key::Digit7).T('7')}},
      {"Home, Num Lock on", Esc("[1;129H"), {Ev(Key::Home).L(kBoth, kNumLock)}},
      {"Home", Esc("[H"), {F(Key::Home)}},
      {"keypad 0", Esc("[57425u"), {F(Key::Kp0)}},
      {"keypad .", Esc("[57426u"), {F(Key::KpDecimal)}},
      {"keypad 4", Esc("[57417u"), {F(Key::Kp4)}},
      {"Left", Esc("[D"), {F(Key::Left)}},
      {"Return", "\r", {Ev(Key::Enter)}},
      {"KP_Enter", Esc("[57414u"), {F(Key::KpEnter)}},
      {"Tab", "\t", {Ev(Key::Tab)}},
      {"Shift+Tab", Esc("[9;2u"), {Ev(Key::Tab).M(kLeftShift)}},
      {"BackSpace", "\x7f", {Ev(Key::Backspace)}},
      {"space", " ", {Ev(Key::Space).T(' ')}},
      {"Escape", Esc("[27u"), {Ev(Key::Escape)}},
      {"F1", Esc("[P"), {F(Key::F1)}},
      {"Shift+F1", Esc("[1;2P"), {F(Key::F1).M(kLeftShift)}},
      {"F3", Esc("[R"), {F(Key::F3)}},
      {"F11", Esc("[23~"), {F(Key::F11)}},
      {"Pause", Esc("[57362u"), {F(Key::Pause)}},
      {"Ctrl+Pause", Esc("[57362;5u"), {F(Key::Pause).M(kRightCtrl)}},
  };
  // Flag 1 is set directly and no replies are fed. It is enough for functional keys to be given a
  // lock state, which the same "[H" does not get in the xterm session.
  RunSession(rows, 1);
}

// xterm: legacy, modifyOtherKeys 2, metaSendsEscape and DECKPAM.
TEST(InputDecoderTest, XtermSessions) {
  // Nothing in this session tells the lock state, so no row expects a known lock. In the
  // modifyOtherKeys rows the middle number is the modifier field and the last the character:
  // 27;2;65 is Shift with 'A'. With Caps Lock on it is 27;2;97, and the text must be the 'a' that
  // was sent, not a capital worked out from Shift. The 8-bit Alt+a arrives as C3 A1, which is
  // U+00E1, byte 0xA0 in code page 437.
  const std::vector<Row> rows = {
      {"a", "a", {Ev(Key::A).T('a')}},
      {"Shift+a", "A", {Ev(Key::A).T('A')}},
      {"Ctrl+a", "\x01", {Ev(Key::A).M(kRightCtrl)}},
      {"Alt+a (8-bit meta is text)", "\xc3\xa1", {Ev(Key::Text).T(0xA0)}},
      {"Ctrl+Alt+a (U+0081): no PC key", "\xc2\x81", {Ev(Key::Unknown)}},
      {"7", "7", {Ev(Key::Digit7).T('7')}},
      {"keypad 7 / Home", Esc("[H"), {Ev(Key::Home)}},
      {"Insert", Esc("[2~"), {Ev(Key::Insert)}},
      {"Delete", Esc("[3~"), {Ev(Key::Delete)}},
      {"Left", Esc("[D"), {Ev(Key::Left)}},
      {"Return", "\r", {Ev(Key::Enter)}},
      {"Tab", "\t", {Ev(Key::Tab)}},
      {"Shift+Tab", Esc("[Z"), {Ev(Key::Tab).M(kLeftShift)}},
      {"BackSpace", "\x7f", {Ev(Key::Backspace)}},
      {"space", " ", {Ev(Key::Space).T(' ')}},
      {"Escape", "\x1b", {Ev(Key::Escape)}},
      {"F1", Esc("OP"), {Ev(Key::F1)}},
      {"Shift+F1", Esc("[1;2P"), {Ev(Key::F1).M(kLeftShift)}},
      {"F3", Esc("OR"), {Ev(Key::F3)}},
      {"F11", Esc("[23~"), {Ev(Key::F11)}},
      {"mok2 Shift+a", Esc("[27;2;65~"), {Ev(Key::A).M(kLeftShift).T('A')}},
      {"mok2 Ctrl+a", Esc("[27;5;97~"), {Ev(Key::A).M(kRightCtrl)}},
      {"mok2 Alt+a", Esc("[27;3;97~"), {Ev(Key::A).M(kRightAlt)}},
      {"mok2 Ctrl+Alt+a",
       Esc("[27;7;97~"),
       {Ev(Key::A).M(kRightCtrl | kRightAlt)}},
      {"mok2 Shift+a, Caps Lock on",
       Esc("[27;2;97~"),
       {Ev(Key::A).M(kLeftShift).T('a')}},
      {"metaSendsEscape Alt+a", Esc("a"), {Ev(Key::A).M(kRightAlt)}},
      {"metaSendsEscape Ctrl+Alt+a",
       Esc("\x01"),
       {Ev(Key::A).M(kRightCtrl | kRightAlt)}},
      {"DECKPAM KP_Enter", Esc("OM"), {Ev(Key::KpEnter)}},
  };
  RunSession(rows, 0, Esc("[?64;1;2;6;9;15;16;17;18;21;22;28c"));
}

// Sequences of other terminals and modifier forms, each on its own.
TEST(InputDecoderTest, LegacySequences) {
  // Bit 8 of the modifier field is Meta here, so 9 (1 + 8) gives Alt, while in kitty's CSI u form
  // the same bit is Super and "[97;9u" gives no key. A final R is ambiguous: "[1;2R" counts as
  // Shift+F3 because its first number is 1, and "[24;80R" as a cursor report. The Linux console's
  // "[[A" needs care as well, since the second bracket would by itself end a sequence.
  const std::vector<Row> rows = {
      {"Ctrl+Up", Esc("[1;5A"), {Ev(Key::Up).M(kRightCtrl)}},
      {"Shift+Alt+Right",
       Esc("[1;4C"),
       {Ev(Key::Right).M(kLeftShift | kRightAlt)}},
      {"Meta+Down", Esc("[1;9B"), {Ev(Key::Down).M(kRightAlt)}},
      {"Home 1~", Esc("[1~"), {Ev(Key::Home)}},
      {"End 4~", Esc("[4~"), {Ev(Key::End)}},
      {"rxvt Home 7~", Esc("[7~"), {Ev(Key::Home)}},
      {"rxvt End 8~", Esc("[8~"), {Ev(Key::End)}},
      {"SS3 End", Esc("OF"), {Ev(Key::End)}},
      {"CSI End", Esc("[F"), {Ev(Key::End)}},
      {"PgUp", Esc("[5~"), {Ev(Key::PageUp)}},
      {"Alt+PgDn", Esc("[6;3~"), {Ev(Key::PageDown).M(kRightAlt)}},
      {"Ctrl+Delete", Esc("[3;5~"), {Ev(Key::Delete).M(kRightCtrl)}},
      {"Linux F1", Esc("[[A"), {Ev(Key::F1)}},
      {"Linux F5", Esc("[[E"), {Ev(Key::F5)}},
      {"vt220 F4", Esc("[14~"), {Ev(Key::F4)}},
      {"F5", Esc("[15~"), {Ev(Key::F5)}},
      {"F6", Esc("[17~"), {Ev(Key::F6)}},
      {"F10", Esc("[21~"), {Ev(Key::F10)}},
      {"Shift+F12", Esc("[24;2~"), {Ev(Key::F12).M(kLeftShift)}},
      {"Linux Shift+F3", Esc("[28~"), {Ev(Key::F3).M(kLeftShift)}},
      {"old xterm Ctrl+F1", Esc("O5P"), {Ev(Key::F1).M(kRightCtrl)}},
      {"rxvt Shift+Insert", Esc("[2$"), {Ev(Key::Insert).M(kLeftShift)}},
      {"rxvt Ctrl+F1", Esc("[11^"), {Ev(Key::F1).M(kRightCtrl)}},
      {"rxvt Ctrl+Shift+Home",
       Esc("[7@"),
       {Ev(Key::Home).M(kLeftShift | kRightCtrl)}},
      {"rxvt Shift+Up", Esc("[a"), {Ev(Key::Up).M(kLeftShift)}},
      {"rxvt Ctrl+Left", Esc("Od"), {Ev(Key::Left).M(kRightCtrl)}},
      {"rxvt Alt+Up", Esc("\x1b[A"), {Ev(Key::Up).M(kRightAlt)}},
      {"keypad 5", Esc("[E"), {Ev(Key::Kp5)}},
      {"Linux keypad 5", Esc("[G"), {Ev(Key::Kp5)}},
      {"app keypad 0", Esc("Op"), {Ev(Key::Kp0)}},
      {"app keypad 9", Esc("Oy"), {Ev(Key::Kp9)}},
      {"app keypad *", Esc("Oj"), {Ev(Key::KpMultiply)}},
      {"app keypad -", Esc("Om"), {Ev(Key::KpMinus)}},
      {"app keypad /", Esc("Oo"), {Ev(Key::KpDivide)}},
      {"app keypad .", Esc("On"), {Ev(Key::KpDecimal)}},
      {"app keypad +", Esc("Ok"), {Ev(Key::KpPlus)}},
      {"mok2 Ctrl+Enter", Esc("[27;5;13~"), {Ev(Key::Enter).M(kRightCtrl)}},
      {"mok2 Shift+1",
       Esc("[27;2;33~"),
       {Ev(Key::Digit1).M(kLeftShift).T('!')}},
      {"F3 with Shift (like a cursor report)",
       Esc("[1;2R"),
       {Ev(Key::F3).M(kLeftShift)}},
      {"a cursor position report", Esc("[24;80R"), {}},
      {"bracketed paste marker", Esc("[200~"), {}},
      {"DA2 reply", Esc("[>1;4000;15c"), {}},
  };
  RunSession(rows, 0);
}

TEST(InputDecoderTest, ControlBytesAndPunctuation) {
  // A control byte is the character 0x40 above it with Ctrl held: 0x03 is Ctrl+C and 0x1E is
  // Ctrl+^, which sits on the 6 key. The exceptions are 0x08, 0x0A and NUL, taken as Backspace,
  // Enter and Ctrl+Space. Alt with "!" yields the 1 key with Alt alone: the Shift implied by the
  // character is not reported and no text is set.
  const std::vector<Row> rows = {
      {"NUL", std::string(1, '\0'), {Ev(Key::Space).M(kRightCtrl)}},
      {"Ctrl-C", "\x03", {Ev(Key::C).M(kRightCtrl)}},
      {"Ctrl-Q", "\x11", {Ev(Key::Q).M(kRightCtrl)}},
      {"Ctrl-S", "\x13", {Ev(Key::S).M(kRightCtrl)}},
      {"Ctrl-V", "\x16", {Ev(Key::V).M(kRightCtrl)}},
      {"Ctrl-Z", "\x1a", {Ev(Key::Z).M(kRightCtrl)}},
      {"Ctrl-H is Backspace", "\x08", {Ev(Key::Backspace)}},
      {"LF is Enter", "\n", {Ev(Key::Enter)}},
      {"Ctrl-\\", "\x1c", {Ev(Key::Backslash).M(kRightCtrl)}},
      {"Ctrl-]", "\x1d", {Ev(Key::RightBracket).M(kRightCtrl)}},
      {"Ctrl-^", "\x1e", {Ev(Key::Digit6).M(kRightCtrl)}},
      {"Ctrl-_", "\x1f", {Ev(Key::Minus).M(kRightCtrl)}},
      {"!{~",
       "!{~",
       {Ev(Key::Digit1).T('!'), Ev(Key::LeftBracket).T('{'),
        Ev(Key::Grave).T('~')}},
      {"\"?Z",
       "\"?Z",
       {Ev(Key::Apostrophe).T('"'), Ev(Key::Slash).T('?'), Ev(Key::Z).T('Z')}},
      {"Alt+Shift+1", Esc("!"), {Ev(Key::Digit1).M(kRightAlt)}},
      {"Alt+Backspace", Esc("\x7f"), {Ev(Key::Backspace).M(kRightAlt)}},
  };
  RunSession(rows, 0);
}

// kitty details the recorded session does not show.
TEST(InputDecoderTest, KittyDetails) {
  // The Shift bit does not say which Shift, so the side comes from the presses seen before. With
  // both down an a carries both bits, and once the left is released only the right remains. In
  // "stale Ctrl" the plain a clears the left Ctrl, so the Ctrl on the next a falls back to the
  // right one. Where a third field is present it is the typed text: 97;65;65 is the A key with
  // Caps Lock on (1 + 64) and text 'A'.
  const std::vector<Row> rows = {
      // Right Shift held: the Shift bit means the right one.
      {"Shift_R+a",
       Esc("[57447u") + Esc("[97;2u") + Esc("[97;2:3u") + Esc("[57447;2:3u"),
       Chord(Key::RightShift, kRightShift, Ev(Key::A).L(kBoth, 0))},
      {"both Shifts",
       Esc("[57441u") + Esc("[57447;2u") + Esc("[97;2u") + Esc("[57441;2:3u") +
           Esc("[57447;2:3u"),
       {Ev(Key::LeftShift).M(kLeftShift).L(kBoth, 0),
        Ev(Key::RightShift).M(kLeftShift | kRightShift).L(kBoth, 0),
        Ev(Key::A).M(kLeftShift | kRightShift).L(kBoth, 0),
        Ev(Key::LeftShift).M(kRightShift).Rel().L(kBoth, 0),
        Ev(Key::RightShift).Rel().L(kBoth, 0)}},
      // A held modifier whose release was lost is forgotten once a key
      // reports it up.
      {"stale Ctrl",
       Esc("[57442u") + Esc("[97u") + Esc("[97;5u"),
       {Ev(Key::LeftCtrl).M(kLeftCtrl).L(kBoth, 0), Ev(Key::A).L(kBoth, 0),
        Ev(Key::A).M(kRightCtrl).L(kBoth, 0)}},
      {"flags 31 text",
       Esc("[97;65;65u"),
       {Ev(Key::A).L(kBoth, kCapsLock).T('A')}},
      {"flags 31 alternates",
       Esc("[97:65;2;65u"),
       {Ev(Key::A).M(kLeftShift).L(kBoth, 0).T('A')}},
      {"flags 31 repeat",
       Esc("[97;1:2;97u"),
       {Ev(Key::A).Rep().L(kBoth, 0).T('a')}},
      {"non-US key, e acute",
       Esc("[233u"),
       {Ev(Key::Text).L(kBoth, 0).T(0x82)}},
      {"shifted non-US key",
       Esc("[233:201;2u"),
       {Ev(Key::Text).M(kLeftShift).L(kBoth, 0).T(0x90)}},
      {"KP_HOME with Num Lock on and Shift",
       Esc("[57423;130u"),
       {Ev(Key::Kp7).M(kLeftShift).L(kBoth, kNumLock)}},
      {"KP_BEGIN", Esc("[57427u"), {Ev(Key::Kp5).L(kBoth, 0)}},
      {"Print Screen", Esc("[57361u"), {Ev(Key::PrintScreen).L(kBoth, 0)}},
      {"F12", Esc("[57375u"), {Ev(Key::F12).L(kBoth, 0)}},
      {"F13 has no PC key", Esc("[57376u"), {Ev(Key::Unknown).L(kBoth, 0)}},
      {"nor has Super alone, a modifier", Esc("[57444u"), {}},
      {"Super+a is no PC key", Esc("[97;9u"), {}},
      {"F3 as CSI 13~ (later kitty)",
       Esc("[13;1:3~"),
       {Ev(Key::F3).Rel().L(kBoth, 0)}},
  };
  // The rows share a decoder, so each must leave no modifier held, or the next row's events would
  // carry it.
  RunSession(rows, 11);
}

// Lock keys: kitty's first event of a session already shows the new state,
// so a lock is unknown until an ordinary key has reported it.
TEST(InputDecoderTest, LockStateUnknownUntilAnOrdinaryKey) {
  // In the first row 65 is 1 + 64: the Num Lock bit is absent, so that lock is known to be off,
  // while Caps Lock stays unknown although its bit is set. The ordinary a then makes it known. At
  // the next Caps_Lock press 65 is read as the state before it, and the toggle turns it off.
  const std::vector<Row> rows = {
      {"first Caps_Lock (turns on)", Esc("[57358;65u") + Esc("[57358;65:3u"),
       Tap(Ev(Key::CapsLock).L(kNumLock, 0))},
      {"a", Esc("[97;65u"), {Ev(Key::A).L(kBoth, kCapsLock)}},
      {"Caps_Lock (turns off)", Esc("[57358;65u") + Esc("[57358;65:3u"),
       Tap(Ev(Key::CapsLock).L(kBoth, 0))},
      {"Scroll_Lock: its state is never told",
       Esc("[57359u"),
       {Ev(Key::ScrollLock).L(kBoth, 0)}},
  };
  RunSession(rows, 11);
}

TEST(InputDecoderTest, QueryRepliesAreNotKeys) {
  InputDecoder d;
  // -1 stands for no reply yet, which keeps it apart from a reply of 0, where the terminal
  // answered but has no flags on.
  EXPECT_EQ(d.KittyFlagsReply(), -1);
  EXPECT_FALSE(d.DeviceAttributesSeen());
  EXPECT_TRUE(Feed(d, Esc("[?0u"), 1).empty());
  EXPECT_EQ(d.KittyFlagsReply(), 0);
  EXPECT_EQ(d.KittyFlags(), 0);
  // Two replies in one read must both be taken in. The later flags value replaces the earlier 0 in
  // the reply and in the flags the decoder works with.
  EXPECT_TRUE(Feed(d, Esc("[?31u") + Esc("[?62;c")).empty());
  EXPECT_EQ(d.KittyFlagsReply(), 31);
  EXPECT_EQ(d.KittyFlags(), 31);
  EXPECT_TRUE(d.DeviceAttributesSeen());
}

TEST(InputDecoderTest, LoneEscapeWaitsForTheDeadline) {
  InputDecoder d;
  std::vector<KeyEvent> out;
  EXPECT_EQ(d.PendingDeadline(), -1);
  // An ESC may be the key or the start of a sequence, so nothing comes out yet and a deadline is
  // set, counted from the time given with the byte.
  d.Feed(reinterpret_cast<const uint8_t*>("\x1b"), 1, 500, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(d.PendingDeadline(), 500 + InputDecoder::kEscapeTimeoutMs);
  // Expire takes no time and settles what is pending at once; the caller has to watch the
  // deadline.
  d.Expire(out);
  EXPECT_EQ(Describe(out), Describe(Evs{Ev(Key::Escape)}));
  EXPECT_EQ(d.PendingDeadline(), -1);

  // The rest of a sequence arriving before the deadline makes it one key.
  out.clear();
  d.Feed(reinterpret_cast<const uint8_t*>("\x1b"), 1, 600, out);
  d.Feed(reinterpret_cast<const uint8_t*>("[1;5"), 4, 610, out);
  EXPECT_TRUE(out.empty());
  // The wait starts afresh with each arrival: it is counted from 610, when the last bytes came,
  // not from the ESC at 600.
  EXPECT_EQ(d.PendingDeadline(), 610 + InputDecoder::kEscapeTimeoutMs);
  d.Feed(reinterpret_cast<const uint8_t*>("D"), 1, 615, out);
  EXPECT_EQ(Describe(out), Describe(Evs{Ev(Key::Left).M(kRightCtrl)}));
  EXPECT_EQ(d.PendingDeadline(), -1);
}

// Over a slow link the rest of an arrow key comes 30 ms after its Escape:
// with a longer delay it is still the arrow.
TEST(InputDecoderTest, ALongerEscapeDelayKeepsASplitSequenceWhole) {
  InputDecoder d;
  d.SetEscapeTimeout(100);
  std::vector<KeyEvent> out;
  d.Feed(reinterpret_cast<const uint8_t*>("\x1b"), 1, 1000, out);
  // The delay that was set replaces the default: 1000 + 100. The rest of the arrow comes at 1030,
  // well inside it.
  EXPECT_EQ(d.PendingDeadline(), 1100);
  d.Feed(reinterpret_cast<const uint8_t*>("[B"), 2, 1030, out);
  EXPECT_EQ(Describe(out), Describe(Evs{Ev(Key::Down)}));
}

// What is left at the deadline is taken as typed.
TEST(InputDecoderTest, ExpireDecodesPrefixesAsTyped) {
  // ESC [ and ESC O can start a sequence but are also what Alt+[ and Alt+Shift+O send, so at the
  // deadline they become those keys. A sequence that already has parameters, or half a character,
  // has no such reading and yields nothing.
  const std::vector<Row> rows = {
      {"Alt+Escape", Esc("\x1b"), {Ev(Key::Escape).M(kRightAlt)}},
      {"Alt+[", Esc("["), {Ev(Key::LeftBracket).M(kRightAlt)}},
      {"Alt+Shift+O", Esc("O"), {Ev(Key::O).M(kRightAlt)}},
      {"unfinished CSI is dropped", Esc("[1;5"), {}},
      {"unfinished UTF-8 is dropped", "\xc3", {}},
  };
  for (const Row& row : rows) {
    // A fresh decoder for each row, so that nothing left over from one prefix can join the next.
    InputDecoder d;
    std::vector<KeyEvent> out = Feed(d, row.bytes);
    EXPECT_TRUE(out.empty()) << row.name;
    // The bytes must be held, not thrown away: a deadline is set even for those that end up
    // dropped.
    EXPECT_GE(d.PendingDeadline(), 0) << row.name;
    d.Expire(out);
    EXPECT_EQ(Describe(out), Describe(row.expected)) << row.name;
    EXPECT_EQ(d.PendingDeadline(), -1) << row.name;
  }
}

TEST(InputDecoderTest, Utf8Text) {
  // Well-formed characters outside the code page still give one Unknown event, so the program
  // learns that a key was pressed, while malformed bytes give none. Either way the decoder must
  // pick up at the next good byte: after E2 95, a character cut short, the z is still typed. The
  // last stray byte and the "a" are separate literals because a is a hex digit and would extend
  // the \xff.
  const std::vector<Row> rows = {
      {"e acute", "\xc3\xa9", {Ev(Key::Text).T(0x82)}},
      {"pound, sharp s, micro",
       "\xc2\xa3\xc3\x9f\xc2\xb5",
       {Ev(Key::Text).T(0x9C), Ev(Key::Text).T(0xE1), Ev(Key::Text).T(0xE6)}},
      {"box drawing (3 bytes)", "\xe2\x95\x94", {Ev(Key::Text).T(0xC9)}},
      {"euro is not in the code page", "\xe2\x82\xac", {Ev(Key::Unknown)}},
      {"emoji (4 bytes) is not either", "\xf0\x9f\x98\x80", {Ev(Key::Unknown)}},
      {"Alt prefix before text is dropped",
       Esc("\xc3\xa9"),
       {Ev(Key::Text).T(0x82)}},
      {"and before a text key's code",
       Esc("\x1b[233u"),
       {Ev(Key::Text).T(0x82)}},
      {"stray continuation, overlong, surrogate, 0xFF",
       "\x80"
       "\xc0\xaf"
       "\xed\xa0\x80"
       "\xff"
       "a",
       {Ev(Key::A).T('a')}},
      {"lead byte cut short by ASCII", "\xe2\x95z", {Ev(Key::Z).T('z')}},
  };
  // The byte by byte pass also cuts inside each character, so the decoder has to hold a partial
  // one between calls.
  RunSession(rows, 0);
}

// Any bytes: no crash, no hang, every event a real key, nothing held for
// ever, and an overlong sequence does not swallow what follows it.
TEST(InputDecoderTest, GarbageInput) {
  // The seed is fixed and the standard defines this generator's output, so each run feeds the same
  // bytes and a failure can be repeated.
  std::mt19937 rng(12345);
  for (int flags : {0, 11}) {
    InputDecoder d;
    d.SetKittyFlags(flags);
    std::vector<KeyEvent> out;
    int64_t t = 0;
    for (int round = 0; round < 2000; ++round) {
      uint8_t buf[64];
      // From 0 to 63 bytes, so empty reads occur too.
      const size_t n = rng() % sizeof buf;
      for (size_t i = 0; i < n; ++i) {
        // Favour the bytes sequences are made of.
        const uint32_t r = rng();
        // The two low bits choose the kind: a quarter ESC, a quarter one of the 18 characters
        // listed, and half any byte. The value comes from bit 8 upwards, so it does not depend on
        // that choice.
        buf[i] = (r & 3) == 0 ? 0x1b
                 : (r & 3) == 1
                     ? static_cast<uint8_t>("[O;:0123456789u~?$"[(r >> 8) % 18])
                     : static_cast<uint8_t>(r >> 8);
      }
      d.Feed(buf, n, t, out);
      t += (rng() % 40);
      // The clock moves on by 0 to 39 ms a round. Expire is called only when the deadline has been
      // reached; otherwise the leftover bytes are met by those of the next round.
      if (d.PendingDeadline() >= 0 && d.PendingDeadline() <= t) d.Expire(out);
    }
    // Settles what the last round left, so that the check below can require an empty decoder.
    d.Expire(out);
    EXPECT_EQ(d.PendingDeadline(), -1);
    d.SetKittyFlags(flags);  // the garbage may have held a flags reply
    for (const KeyEvent& e : out) {
      ASSERT_NE(e.key, Key::None);
      ASSERT_LT(e.key, Key::Count_);
    }
    // The decoder is still in step after all that.
    std::vector<KeyEvent> after = Feed(d, Esc("[A") + "q");
    // With flags 11 the arrow reports both locks, and its missing modifier field means both off,
    // whatever the noise had set before. With flags 0 no lock may be known. The q is a plain byte
    // and carries none in either case.
    EXPECT_EQ(Describe(after), Describe(Evs{Ev(Key::Up).L(flags ? kBoth : 0, 0),
                                            Ev(Key::Q).T('q')}));
  }

  InputDecoder d;
  // Kept whole, this would end as Ctrl+Up.
  const std::string overlong = Esc("[1;") + std::string(5000, '0');
  EXPECT_TRUE(Feed(d, overlong, 7).empty());
  // The decoder is still inside the sequence: the flood of digits has neither ended it nor let any
  // through as typed text.
  EXPECT_GE(d.PendingDeadline(), 0);
  // "5A" ends the overlong sequence and is dropped with it; the b is the first byte after it and
  // must come out as an ordinary key.
  std::vector<KeyEvent> out = Feed(d, "5Ab");
  EXPECT_EQ(Describe(out), Describe(Evs{Ev(Key::B).T('b')}));
  EXPECT_EQ(d.PendingDeadline(), -1);
}

}  // namespace
}  // namespace kq
