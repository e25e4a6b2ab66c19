// The bytes two real terminals sent for recorded physical key presses (kitty
// 0.26.5 with keyboard protocol flags 1|2|8, as the program asks for them,
// and xterm 379 with its usual encoding, both under a US keymap), through
// the terminal decoder, the BIOS keyboard model and NameKey. The presses
// follow one another in the order recorded, so lock and Insert states carry
// over from one to the next.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/terminal/input_decoder.h"
#include "keyboard/key_naming.h"
#include "keyboard/naming_machine.h"
#include "screen/keyboard_utils.h"

namespace kq {
namespace {

struct Recorded {
  const char* press;
  const char* bytes;
  const char* names;  // the names given, joined by '|'; empty: none
};

constexpr Recorded kKitty[] = {
    {"a", "\x1b[97u\x1b[97;1:3u", "a"},
    {"Shift+a", "\x1b[57441u\x1b[97;2u\x1b[97;2:3u\x1b[57441;2:3u", "Shift A"},
    {"Ctrl+a", "\x1b[57442u\x1b[97;5u\x1b[97;5:3u\x1b[57442;5:3u", "Control a"},
    {"Alt+a", "\x1b[57443u\x1b[97;3u\x1b[97;3:3u\x1b[57443;3:3u", "Alt a"},
    {"Ctrl+Alt+a",
     "\x1b[57442u\x1b[57443;5u\x1b[97;7u\x1b[97;7:3u\x1b[57443;7:3u\x1b[57442;"
     "5:3u",
     "Control Alt a"},
    {"a held (autorepeat)",
     "\x1b[97u\x1b[97;1:2u\x1b[97;1:2u\x1b[97;1:2u\x1b[97;1:3u", "a|a|a|a"},
    {"Caps Lock (turns on)", "\x1b[57358u\x1b[57358;65:3u", "Caps On"},
    {"a, Caps Lock on", "\x1b[97;65u\x1b[97;65:3u", "A"},
    {"Shift+a, Caps Lock on",
     "\x1b[57441;65u\x1b[97;66u\x1b[97;66:3u\x1b[57441;66:3u", "Shift a"},
    {"Caps Lock (turns off)", "\x1b[57358;65u\x1b[57358;65:3u", "Caps Off"},
    {"7 (top row)", "\x1b[55u\x1b[55;1:3u", "7"},
    {"keypad 7, Num Lock off", "\x1b[57423u\x1b[57423;1:3u", "Pad Home"},
    {"Num Lock (turns on)", "\x1b[57360u\x1b[57360;129:3u", "NumLock On"},
    {"keypad 7, Num Lock on", "\x1b[57406;129u\x1b[57406;129:3u", "Pad 7"},
    {"a, Num Lock on", "\x1b[97;129u\x1b[97;129:3u", "a"},
    // Alt held over keypad digits enters their number as a character when
    // Alt goes up: 65 is no key of the table, 6 is keypad 6's Shift word.
    {"Alt+keypad 6, 5, Num Lock on",
     "\x1b[57443;129u\x1b[57405;131u\x1b[57405;131:3u\x1b[57404;131u"
     "\x1b[57404;131:3u\x1b[57443;131:3u",
     "Unknown Key"},
    {"Alt+keypad 6, Num Lock on",
     "\x1b[57443;129u\x1b[57405;131u\x1b[57405;131:3u\x1b[57443;131:3u",
     "Pad 6"},
    {"Home (grey), Num Lock on", "\x1b[1;129H\x1b[1;129:3H", "Home"},
    {"Num Lock (turns off)", "\x1b[57360;129u\x1b[57360;129:3u", "NumLock Off"},
    {"Alt+keypad 6, 5, Num Lock off",
     "\x1b[57443;3u\x1b[57418;3u\x1b[57418;3:3u\x1b[1;3E\x1b[1;3:3E"
     "\x1b[57443;3:3u",
     "Unknown Key"},
    {"Home (grey)", "\x1b[H\x1b[1;1:3H", "Home"},
    {"keypad 0, Num Lock off", "\x1b[57425u\x1b[57425;1:3u", "Pad Insert On"},
    {"Insert (grey)", "\x1b[2~\x1b[2;1:3~", "Insert Off"},
    {"keypad ., Num Lock off", "\x1b[57426u\x1b[57426;1:3u", "Pad Delete"},
    {"Delete (grey)", "\x1b[3~\x1b[3;1:3~", "Delete"},
    {"keypad 4, Num Lock off", "\x1b[57417u\x1b[57417;1:3u", "Pad Left Arrow"},
    {"Left (grey)", "\x1b[D\x1b[1;1:3D", "Left Arrow"},
    {"Return", "\x1b[13u\x1b[13;1:3u", "Enter"},
    {"keypad Enter", "\x1b[57414u\x1b[57414;1:3u", "Pad Enter"},
    {"Tab", "\x1b[9u\x1b[9;1:3u", "Tab"},
    {"Shift+Tab", "\x1b[57441u\x1b[9;2u\x1b[9;2:3u\x1b[57441;2:3u",
     "Shift Tab"},
    {"Backspace", "\x1b[127u\x1b[127;1:3u", "Backspace"},
    {"space", "\x1b[32u\x1b[32;1:3u", "Space"},
    {"left Shift pressed", "\x1b[57441u", ""},
    {"left Shift released", "\x1b[57441;2:3u", ""},
    {"right Shift", "\x1b[57447u\x1b[57447;2:3u", ""},
    {"left Ctrl", "\x1b[57442u\x1b[57442;5:3u", ""},
    {"left Alt", "\x1b[57443u\x1b[57443;3:3u", ""},
    {"left Super", "\x1b[57444u\x1b[57444;9:3u", ""},
    {"Escape", "\x1b[27u\x1b[27;1:3u", "Escape"},
    {"F1", "\x1b[P\x1b[1;1:3P", "F1"},
    {"Shift+F1", "\x1b[57441u\x1b[1;2P\x1b[1;2:3P\x1b[57441;2:3u", "Shift F1"},
    {"F3", "\x1b[R\x1b[1;1:3R", "F3"},
    {"F11", "\x1b[23~\x1b[23;1:3~", "F11"},
    {"Pause", "\x1b[57362u\x1b[57362;1:3u", ""},
    {"Ctrl+Pause", "\x1b[57442u\x1b[57362;5u\x1b[57362;5:3u\x1b[57442;5:3u",
     "Control Break"},
    // The protocol has no Scroll Lock state to report.
    {"Scroll Lock", "\x1b[57359u\x1b[57359;1:3u", ""},
};

// xterm sends characters and sequences only: no modifier or lock key of
// its own, Shift only where a sequence carries it, the keypad as the grey
// keys or the digits. Its Alt sets the eighth bit, which arrives as a
// Latin-1 letter (a character with no key of its own).
constexpr Recorded kXterm[] = {
    {"a", "a", "a"},
    {"Shift+a", "A", "A"},
    {"Ctrl+a", "\x01", "Control a"},
    {"Alt+a", "\xc3\xa1", "Unknown Key"},
    {"Ctrl+Alt+a", "\xc2\x81", "Unknown Key"},
    {"a held (autorepeat)", "aaaa", "a|a|a|a"},
    {"Caps Lock (turns on)", "", ""},
    {"a, Caps Lock on", "A", "A"},
    {"Shift+a, Caps Lock on", "a", "a"},
    {"Caps Lock (turns off)", "", ""},
    {"7 (top row)", "7", "7"},
    {"keypad 7, Num Lock off", "\x1b[H", "Home"},
    {"keypad 7, Num Lock on", "7", "7"},
    {"Home (grey)", "\x1b[H", "Home"},
    {"keypad 0, Num Lock off", "\x1b[2~", "Insert On"},
    {"Insert (grey)", "\x1b[2~", "Insert Off"},
    {"keypad ., Num Lock off", "\x1b[3~", "Delete"},
    {"keypad 4, Num Lock off", "\x1b[D", "Left Arrow"},
    {"Return", "\x0d", "Enter"},
    {"keypad Enter", "\x0d", "Enter"},
    {"Tab", "\x09", "Tab"},
    {"Shift+Tab", "\x1b[Z", "Shift Tab"},
    {"Backspace", "\x7f", "Backspace"},
    {"space", " ", "Space"},
    {"Escape", "\x1b", "Escape"},
    {"F1", "\x1bOP", "F1"},
    {"Shift+F1", "\x1b[1;2P", "Shift F1"},
    {"F3", "\x1bOR", "F3"},
    {"F11", "\x1b[23~", "F11"},
    // Sent by the same xterm with metaSendsEscape set, and by tmux.
    {"Alt+a, Alt as Escape prefix",
     "\x1b"
     "a",
     "Alt a"},
    {"Ctrl+Alt+a, Alt as Escape prefix", "\x1b\x01", "Control Alt a"},
};

// Names every press in order; a press whose bytes give no keystroke and no
// lock change names nothing.
void ExpectNames(const Recorded* presses, size_t count, int kittyFlags) {
  test::NamingMachine m;
  InputDecoder decoder;
  decoder.SetKittyFlags(kittyFlags);
  int64_t now = 0;
  for (size_t i = 0; i < count; ++i) {
    const Recorded& p = presses[i];
    SCOPED_TRACE(p.press);
    const std::string bytes = p.bytes;
    std::vector<KeyEvent> events;
    decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                 now, events);
    // A lone Escape is taken as typed once nothing follows it in time.
    if (decoder.PendingDeadline() >= 0) decoder.Expire(events);
    for (size_t e = 0; e < events.size(); ++e)
      m.host.Event(events[e], e == 0 ? 300 : 0);
    now += 300;
    std::string names;
    try {
      for (;;) {
        std::string name;
        uint16_t word;
        NameKey(name, word);
        if (!names.empty()) names += '|';
        names += name;
      }
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(names, p.names);
  }
}

TEST(TerminalKeyNames, KittyKeyboardProtocol) {
  ExpectNames(kKitty, std::size(kKitty), 1 | 2 | 8);
}

TEST(TerminalKeyNames, XtermLegacyEncoding) {
  ExpectNames(kXterm, std::size(kXterm), 0);
}

// Input with no PC key behind it is a key the table does not know: a click
// and "Unknown Key", without modifier words. The terminal's reports and
// answers, and modifiers a PC lacks, are no key: no name, no click.
TEST(TerminalKeyNames, InputWithNoPcKeyIsAnUnknownKey) {
  constexpr const char* kUnknown = "Unknown Key";
  struct Case {
    const char* what;
    const char* bytes;
    int kittyFlags;
    std::vector<std::string> names;  // "Unknown Key" comes with a click
  };
  const Case cases[] = {
      {"euro sign (AltGr+e)", "\xe2\x82\xac", 0, {kUnknown}},
      {"snowman pasted or composed", "\xe2\x98\x83", 0, {kUnknown}},
      {"smiling face: shown by the code page, typed by no key",
       "\xe2\x98\xba",
       0,
       {kUnknown}},
      {"key number the decoder does not know", "\x1b[99~", 0, {kUnknown}},
      {"the same with Ctrl", "\x1b[99;5~", 0, {kUnknown}},
      {"SS3 keypad equals", "\x1bOX", 0, {kUnknown}},
      {"euro under kitty, press and release",
       "\x1b[8364u\x1b[8364;1:3u",
       11,
       {kUnknown}},
      {"kitty F13, press and release",
       "\x1b[57376u\x1b[57376;1:3u",
       11,
       {kUnknown}},
      {"kitty Menu", "\x1b[57363u", 11, {kUnknown}},
      {"kitty Super alone", "\x1b[57444u\x1b[57444;9:3u", 11, {}},
      {"kitty AltGr alone", "\x1b[57453u\x1b[57453;1:3u", 11, {}},
      {"focus in and out", "\x1b[I\x1b[O", 0, {}},
      {"cursor position report", "\x1b[12;40R", 0, {}},
      {"bracketed paste around a", "\x1b[200~a\x1b[201~", 0, {"a"}},
      {"kitty flags and device attributes answers",
       "\x1b[?11u\x1b[?62;22c",
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::NamingMachine m;
    InputDecoder decoder;
    decoder.SetKittyFlags(c.kittyFlags);
    const std::string bytes = c.bytes;
    std::vector<KeyEvent> events;
    decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                 0, events);
    decoder.Expire(events);
    for (const KeyEvent& e : events) m.host.Event(e);
    std::vector<std::string> names;
    try {
      for (;;) {
        std::string name;
        uint16_t word;
        NameKey(name, word);
        names.push_back(name);
      }
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(m.host.tones.size(),
              static_cast<size_t>(std::count(c.names.begin(), c.names.end(),
                                             std::string(kUnknown))));
  }
}

}  // namespace
}  // namespace kq
