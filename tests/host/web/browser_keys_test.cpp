// The browser's key reports: the code table whole, the message the page
// sends, and the events made of them.
#include "host/web/browser_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kq::web {
namespace {

constexpr int kStandard = 0, kLeft = 1, kRight = 2, kNumpad = 3;

// Every key of a PC keyboard, named as the UI Events KeyboardEvent code
// values name them, written out here apart from the table under test.
std::map<std::string, Key> ExpectedCodes() {
  std::map<std::string, Key> m;
  for (int i = 0; i < 26; ++i)
    m[std::string("Key") + static_cast<char>('A' + i)] =
        static_cast<Key>(static_cast<int>(Key::A) + i);
  for (int i = 0; i < 10; ++i) {
    m["Digit" + std::to_string(i)] =
        static_cast<Key>(static_cast<int>(Key::Digit0) + i);
    m["Numpad" + std::to_string(i)] =
        static_cast<Key>(static_cast<int>(Key::Kp0) + i);
  }
  for (int i = 0; i < 12; ++i)
    m["F" + std::to_string(i + 1)] =
        static_cast<Key>(static_cast<int>(Key::F1) + i);
  const std::pair<const char*, Key> rest[] = {
      {"Minus", Key::Minus},
      {"Equal", Key::Equals},
      {"BracketLeft", Key::LeftBracket},
      {"BracketRight", Key::RightBracket},
      {"Backslash", Key::Backslash},
      {"IntlBackslash", Key::Backslash},
      {"Semicolon", Key::Semicolon},
      {"Quote", Key::Apostrophe},
      {"Backquote", Key::Grave},
      {"Comma", Key::Comma},
      {"Period", Key::Period},
      {"Slash", Key::Slash},
      {"Space", Key::Space},
      {"Escape", Key::Escape},
      {"Backspace", Key::Backspace},
      {"Tab", Key::Tab},
      {"Enter", Key::Enter},
      {"Insert", Key::Insert},
      {"Delete", Key::Delete},
      {"Home", Key::Home},
      {"End", Key::End},
      {"PageUp", Key::PageUp},
      {"PageDown", Key::PageDown},
      {"ArrowUp", Key::Up},
      {"ArrowDown", Key::Down},
      {"ArrowLeft", Key::Left},
      {"ArrowRight", Key::Right},
      {"Clear", Key::Kp5},
      {"NumpadDecimal", Key::KpDecimal},
      {"NumpadDivide", Key::KpDivide},
      {"NumpadMultiply", Key::KpMultiply},
      {"NumpadSubtract", Key::KpMinus},
      {"NumpadAdd", Key::KpPlus},
      {"NumpadEnter", Key::KpEnter},
      {"ShiftLeft", Key::LeftShift},
      {"ShiftRight", Key::RightShift},
      {"ControlLeft", Key::LeftCtrl},
      {"ControlRight", Key::RightCtrl},
      {"AltLeft", Key::LeftAlt},
      {"AltRight", Key::RightAlt},
      {"CapsLock", Key::CapsLock},
      {"NumLock", Key::NumLock},
      {"ScrollLock", Key::ScrollLock},
      {"PrintScreen", Key::PrintScreen},
      {"Pause", Key::Pause},
  };
  for (const auto& [code, key] : rest) m[code] = key;
  return m;
}

TEST(BrowserKeysTest, EveryCodeNamesItsKeyAndEveryKeyHasACode) {
  const std::map<std::string, Key> expected = ExpectedCodes();
  std::map<Key, int> reached;
  for (const auto& [code, key] : expected) {
    for (int location : {kStandard, kLeft, kRight}) {
      EXPECT_EQ(KeyOfCode(code, location), key) << code << " " << location;
    }
    ++reached[key];
  }
  for (int k = static_cast<int>(Key::None) + 1; k < static_cast<int>(Key::Text);
       ++k) {
    EXPECT_GT(reached[static_cast<Key>(k)], 0) << "no code for key " << k;
  }
}

TEST(BrowserKeysTest, TheKeypadLocationTellsTheKeypadFromTheGreyKeys) {
  // A browser that names the keypad's keys by what they do with Num Lock
  // off still gives their location.
  const std::pair<const char*, Key> keypad[] = {
      {"Home", Key::Kp7},         {"ArrowUp", Key::Kp8},
      {"PageUp", Key::Kp9},       {"ArrowLeft", Key::Kp4},
      {"Clear", Key::Kp5},        {"ArrowRight", Key::Kp6},
      {"End", Key::Kp1},          {"ArrowDown", Key::Kp2},
      {"PageDown", Key::Kp3},     {"Insert", Key::Kp0},
      {"Delete", Key::KpDecimal}, {"Enter", Key::KpEnter},
      {"Numpad7", Key::Kp7},      {"Digit7", Key::Kp7},
      {"Slash", Key::KpDivide},
  };
  for (const auto& [code, key] : keypad)
    EXPECT_EQ(KeyOfCode(code, kNumpad), key) << code;
}

TEST(BrowserKeysTest, CodesOfNoPcKeyAreNone) {
  for (const char* code :
       {"MetaLeft", "MetaRight", "ContextMenu", "AudioVolumeUp", "Unidentified",
        "", "keya", "KeyA ", "F13", "Fn", "IntlYen", "Lang1"})
    EXPECT_EQ(KeyOfCode(code, kStandard), Key::None) << code;
}

TEST(BrowserKeysTest, MessagesThePageSendsAreReadAndNothingElse) {
  const std::optional<BrowserKey> a = ParseKeyMessage("dKeyA,0,1,2,A");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->action, KeyAction::Press);
  EXPECT_EQ(a->code, "KeyA");
  EXPECT_EQ(a->mods, 1);
  EXPECT_EQ(a->locks, 2);
  EXPECT_EQ(a->character, U'A');
  const std::optional<BrowserKey> comma = ParseKeyMessage("rComma,0,0,0,,");
  ASSERT_TRUE(comma);
  EXPECT_EQ(comma->action, KeyAction::Repeat);
  EXPECT_EQ(comma->character, U',');
  const std::optional<BrowserKey> up = ParseKeyMessage("uNumpad7,3,0,0,");
  ASSERT_TRUE(up);
  EXPECT_EQ(up->action, KeyAction::Release);
  EXPECT_EQ(up->location, kNumpad);
  EXPECT_EQ(up->character, 0u);
  const std::optional<BrowserKey> e = ParseKeyMessage("dKeyE,0,0,0,\xC3\xA9");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->character, U'\u00E9');

  for (const std::string& bad :
       std::vector<std::string>{"",
                                "d",
                                "xKeyA,0,0,0,",
                                "dKeyA",
                                "dKeyA,0,0,0",
                                "d,0,0,0,",
                                "dKey-A,0,0,0,",
                                "dKeyA,4,0,0,",
                                "dKeyA,0,16,0,",
                                "dKeyA,0,0,8,",
                                "dKeyA,-1,0,0,",
                                "dKeyA,-0,0,0,",
                                "dKeyA,+1,0,0,",
                                "dKeyA,0,0,0,ab",
                                "dKeyA,0,0,0,\xC3",
                                "dKeyA,00,0,0,a",
                                "dKeyA,,0,0,a",
                                "{\"code\":\"KeyA\"}",
                                "dEnter,0,0,0,\r",
                                std::string("dKeyA,0,0,0,\0", 13),
                                "dKeyA,0,0,0,\xE0\x80\x81",
                                "dKeyA,0,0,0,\xED\xA0\x80",
                                "dKeyAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                                "AAAAAAAAAAAAAAAAAAA,0,0,"
                                "0,"})
    EXPECT_FALSE(ParseKeyMessage(bad)) << bad;
}

KeyEvent MapOne(BrowserKeyMapper& mapper, const std::string& message) {
  const std::optional<BrowserKey> key = ParseKeyMessage(message);
  EXPECT_TRUE(key) << message;
  const std::optional<KeyEvent> e = key ? mapper.Map(*key) : std::nullopt;
  EXPECT_TRUE(e) << message;
  return e.value_or(KeyEvent{});
}

TEST(BrowserKeysTest, ModifiersAreTheSidesHeldAndLoneModifiersAreEvents) {
  BrowserKeyMapper m;
  // Right Shift pressed alone, then a letter with it.
  KeyEvent e = MapOne(m, "dShiftRight,2,1,0,");
  EXPECT_EQ(e.key, Key::RightShift);
  EXPECT_EQ(e.mods, kRightShift);
  e = MapOne(m, "dKeyA,0,1,0,A");
  EXPECT_EQ(e.mods, kRightShift);
  EXPECT_EQ(e.text, 'A');
  e = MapOne(m, "uShiftRight,2,0,0,");
  EXPECT_EQ(e.action, KeyAction::Release);
  EXPECT_EQ(e.mods, 0);
  // A Shift the page saw no press of (held as the page got the focus):
  // the left one, as a PC keyboard without the extra flags reports it.
  e = MapOne(m, "dKeyB,0,1,0,B");
  EXPECT_EQ(e.mods, kLeftShift);
  // Left Alt over the keypad: the Alt key's own press and release.
  e = MapOne(m, "dAltLeft,1,4,2,");
  EXPECT_EQ(e.key, Key::LeftAlt);
  EXPECT_EQ(e.mods, kLeftAlt);
  e = MapOne(m, "dNumpad6,3,4,2,6");
  EXPECT_EQ(e.key, Key::Kp6);
  EXPECT_EQ(e.mods, kLeftAlt);
  EXPECT_EQ(e.text, 0);  // Alt makes a key word of its own
  e = MapOne(m, "uAltLeft,1,0,2,");
  EXPECT_EQ(e.mods, 0);
  // Ctrl and Alt with no key seen: the right ones.
  e = MapOne(m, "dF4,0,6,0,");
  EXPECT_EQ(e.mods, kRightCtrl | kRightAlt);
  // A Ctrl let go while the page had no focus is not held any more.
  MapOne(m, "dControlLeft,1,2,0,");
  e = MapOne(m, "dKeyC,0,0,0,c");
  EXPECT_EQ(e.mods, 0);
  e = MapOne(m, "dKeyC,0,2,0,");
  EXPECT_EQ(e.mods, kRightCtrl);
}

TEST(BrowserKeysTest, LocksAreKnownOnEveryEventAndMetaIsNoPcKey) {
  BrowserKeyMapper m;
  KeyEvent e = MapOne(m, "dCapsLock,0,0,1,");
  EXPECT_EQ(e.key, Key::CapsLock);
  EXPECT_EQ(e.locksKnown, kCapsLock | kNumLock | kScrollLock);
  EXPECT_EQ(e.locksOn, kCapsLock);
  e = MapOne(m, "dNumpad7,3,0,2,7");
  EXPECT_EQ(e.locksOn, kNumLock);
  EXPECT_EQ(e.text, '7');
  e = MapOne(m, "dNumpad7,3,0,0,");
  EXPECT_EQ(e.key, Key::Kp7);
  EXPECT_EQ(e.locksOn, 0);
  e = MapOne(m, "dKeyQ,0,0,0,a");  // a French layout's A key
  EXPECT_EQ(e.key, Key::Q);
  EXPECT_EQ(e.text, 'a');
  e = MapOne(m, "dDigit2,0,0,0,\xC3\xA9");  // é, in code page 437
  EXPECT_EQ(e.text, 0x82);
  e = MapOne(m, "dKeyE,0,0,0,\xE2\x82\xAC");  // € has none: the key's own
  EXPECT_EQ(e.text, 0);

  EXPECT_FALSE(m.Map(*ParseKeyMessage("dKeyW,0,8,0,w")));
  EXPECT_FALSE(m.Map(*ParseKeyMessage("dMetaLeft,1,8,0,")));
  EXPECT_FALSE(m.Map(*ParseKeyMessage("dAudioVolumeUp,0,0,0,")));
}

}  // namespace
}  // namespace kq::web
