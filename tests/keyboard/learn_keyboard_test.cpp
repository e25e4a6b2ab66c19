// Learn the Keyboard as a student uses it: lock changes and keystrokes
// named line by line in the panel, the Escape pair that ends it, and the
// naming rules seen from the panel.

#include "keyboard/learn_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/key_naming.h"
#include "keyboard/key_table.h"
#include "keyboard/naming_machine.h"
#include "kit/crt.h"
#include "kit/windows.h"
#include "screen/keyboard_utils.h"
#include "screen/speech_line.h"
#include "state/presentation.h"

namespace kq {
namespace {

constexpr uint8_t kAllLocks = kCapsLock | kNumLock | kScrollLock;

KeyEvent Pressed(Key key, uint8_t mods = 0) {
  KeyEvent e;
  e.key = key;
  e.mods = mods;
  return e;
}

KeyEvent Released(Key key, uint8_t mods = 0) {
  KeyEvent e = Pressed(key, mods);
  e.action = KeyAction::Release;
  return e;
}

// The panel's rows 9-19, columns 2-79, as they were at a snapshot.
std::vector<std::string> PanelRows(const VideoState& v) {
  std::vector<std::string> rows;
  for (int row = 9; row <= 19; ++row)
    rows.push_back(test::TextAt(v, 2, row, 78));
  return rows;
}

std::string Line(const std::string& name) {
  std::string line = "  " + name;
  line.resize(78, ' ');
  return line;
}

bool Clicked(const ToneRecord& t) { return t.hz == 50 && t.lengthMs == 50; }

// Runs the activity on the script; true when it ended by itself, false
// when it was still waiting for keys when the script ran out.
bool RunToEnd(test::NamingMachine&) {
  try {
    LearnTheKeyboard();
    return true;
  } catch (const ScriptExhausted&) {
    return false;
  }
}

TEST(LearnTheKeyboard, BoxAndPanelThenEachNameOnItsOwnLine) {
  test::NamingMachine m;
  m.host.Snapshot("open", 50)
      .Press("a")
      .Press("A")
      .Press("Ctrl+A")
      .Snapshot("named", 50)
      .Press("Esc")
      .Press("Esc");
  ASSERT_TRUE(RunToEnd(m));
  const VideoState& open = m.host.SnapshotAt("open");
  EXPECT_EQ(test::TextAt(open, 33, 1, 15), " Keyquill Demo ");
  EXPECT_EQ(
      test::TextAt(open, 7, 2, 66),
      "Press any combination of keys on the keyboard and the program will");
  EXPECT_EQ(test::TextAt(open, 17, 4, 44),
            "name the keys pressed. Escape twice to exit.");
  EXPECT_EQ(open.At(5, 1).ch, 0xD5);  // the box's corners
  EXPECT_EQ(open.At(75, 5).ch, 0xBE);
  EXPECT_EQ(open.At(1, 8).ch, 0xD5);  // the panel's
  EXPECT_EQ(open.At(80, 20).ch, 0xBE);
  EXPECT_EQ(open.cursorCol, 2);
  EXPECT_EQ(open.cursorRow, 9);

  const VideoState& named = m.host.SnapshotAt("named");
  const std::vector<std::string> rows = PanelRows(named);
  EXPECT_EQ(rows[0], Line(""));
  EXPECT_EQ(rows[1], Line("a"));
  EXPECT_EQ(rows[2], Line("Shift A"));
  EXPECT_EQ(rows[3], Line("Control a"));
  EXPECT_EQ(named.cursorCol, 2);
  EXPECT_EQ(named.cursorRow, 12);

  // The names went out where the screen reader follows the output.
  std::string heard;
  for (const HeardWrite& h : m.host.heard) heard += h.text;
  EXPECT_NE(heard.find("\n  Control a\r"), std::string::npos);

  EXPECT_EQ(LastKey, 27);
  EXPECT_EQ(kit::WindowCount(), 0);
}

// For Orca's profile each name ends at the cursor, which Orca needs to
// speak it; one character has a no-break space after it, so that Orca does
// not take it for the key's echo (Shift A and Pad 7 were never spoken).
TEST(LearnTheKeyboard, ForOrcaEachNameEndsAtTheCursor) {
  test::NamingMachine m;
  SetPresentation({.speechLineWholeRows = true});
  m.host.Press("j").Snapshot("j", 50).Press("Up").Snapshot("up", 50)
      .Press("Esc").Press("Esc");
  ASSERT_TRUE(RunToEnd(m));
  const VideoState& j = m.host.SnapshotAt("j");
  EXPECT_EQ(PanelRows(j)[1], Line("j\xFF"));
  EXPECT_EQ(j.cursorCol, 6);
  EXPECT_EQ(j.cursorRow, 10);
  const VideoState& up = m.host.SnapshotAt("up");
  EXPECT_EQ(PanelRows(up)[2], Line("Up Arrow"));
  EXPECT_EQ(up.cursorCol, 12);
  EXPECT_EQ(up.cursorRow, 11);
  SetPresentation({});
}

// The names a screen reader heard, in order.
std::vector<std::string> HeardNames(const test::NamingMachine& m) {
  std::string heard;
  for (const HeardWrite& h : m.host.heard) heard += h.text;
  std::vector<std::string> names;
  for (size_t at = heard.find("\n  "); at != std::string::npos;
       at = heard.find("\n  ", at + 1)) {
    const size_t end = heard.find('\r', at);
    if (end == std::string::npos) break;
    names.push_back(heard.substr(at + 3, end - at - 3));
  }
  return names;
}

// Which key sequences end the activity.
TEST(LearnTheKeyboard, EscapeTwiceInARowEndsIt) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;
    bool ends;
    std::vector<std::string> names;
  };
  const KeyEvent esc = NamedKeyEvent("Esc");
  const KeyEvent shiftEsc = NamedKeyEvent("Shift+Esc");
  const KeyEvent a = NamedKeyEvent("a");
  const KeyEvent capsOn = LockReport(kAllLocks, kCapsLock);
  const Case cases[] = {
      {"Escape, Escape", {esc, esc}, true, {"Escape", "Escape"}},
      {"Escape, a, Escape", {esc, a, esc}, false, {"Escape", "a", "Escape"}},
      {"... and one more Escape",
       {esc, a, esc, esc},
       true,
       {"Escape", "a", "Escape", "Escape"}},
      {"a lock change between",
       {esc, capsOn, esc},
       false,
       {"Escape", "Caps On", "Escape"}},
      {"Shift held on the second",
       {esc, shiftEsc},
       false,
       {"Escape", "Shift Escape"}},
      {"Shift-Escape, then Escape",
       {shiftEsc, esc},
       true,
       {"Shift Escape", "Escape"}},
      {"Alt-Escape is another key",
       {esc, NamedKeyEvent("Alt+Esc"), esc},
       false,
       {"Escape", "Alt Escape", "Escape"}},
      {"the keys after the pair are not read",
       {esc, esc, a},
       true,
       {"Escape", "Escape"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::NamingMachine m;
    for (const KeyEvent& k : c.keys) m.host.Event(k);
    EXPECT_EQ(RunToEnd(m), c.ends);
    EXPECT_EQ(HeardNames(m), c.names);
    if (c.ends) {
      EXPECT_EQ(LastKey, 27);
      EXPECT_EQ(kit::WindowCount(), 0);
    } else {
      EXPECT_EQ(kit::WindowCount(), 2);  // box and panel still open
    }
  }
}

TEST(LearnTheKeyboard, MoreThanTenNamesScrollWithTheNewestAtTheBottom) {
  test::NamingMachine m;
  const std::string keys = "abcdefghijklmn";  // 14 names
  m.host.Type(keys).Snapshot("full", 50).Press("Esc").Press("Esc");
  ASSERT_TRUE(RunToEnd(m));
  const VideoState& full = m.host.SnapshotAt("full");
  const std::vector<std::string> rows = PanelRows(full);
  // Eleven rows hold the last eleven names, the newest at the bottom.
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(rows[static_cast<size_t>(i)], Line(std::string(1, keys[3 + i])));
  EXPECT_EQ(full.cursorCol, 2);
  EXPECT_EQ(full.cursorRow, 19);
  // The frame is not scrolled with the names.
  EXPECT_EQ(full.At(1, 8).ch, 0xD5);
  EXPECT_EQ(full.At(1, 20).ch, 0xD4);
}

// Pressed often enough, one name fills the panel and scrolling it changes
// nothing on the screen, which a screen reader that compares screens would
// not speak: from then on the new empty row is shown for the speech pause
// before the name is written on it.
TEST(LearnTheKeyboard, TheSameNameOverAFullPanelStillChangesTheScreen) {
  test::NamingMachine m;
  m.host.Type(std::string(13, 'a'), 300)
      .Type("b", 300)
      .Press("Esc")
      .Press("Esc");
  ASSERT_TRUE(RunToEnd(m));
  // For each name heard, the time from its line feed to the name itself.
  std::vector<int64_t> delays;
  int64_t lineFeedAt = -1;
  for (const HeardWrite& h : m.host.heard) {
    if (h.text.empty() || h.text[0] != '\n') {
      if (lineFeedAt >= 0 && h.text.find('\r') != std::string::npos) {
        delays.push_back(h.timeMs - lineFeedAt);
        lineFeedAt = -1;
      }
      continue;
    }
    lineFeedAt = h.timeMs;
    if (h.text.find('\r') != std::string::npos) {
      delays.push_back(0);
      lineFeedAt = -1;
    }
  }
  const int64_t p = CurrentPresentation().speechWordPauseMs;
  ASSERT_GT(p, 0);
  EXPECT_EQ(delays, (std::vector<int64_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, p, p,
                                          0, 0, 0}));
}

// Without enhanced support the keypad's editing keys are the only ones and
// are named without "Pad ", on every start of the activity.
TEST(LearnTheKeyboard, NonEnhancedNamesHoldOverASecondStart) {
  test::NamingMachine m;
  EnhancedKeyboard = false;
  for (const char* key :
       {"Kp7", "Home", "Kp0", "Esc", "Esc", "Kp7", "Up", "Kp0", "Kp8"})
    m.host.Press(key);
  m.host.Snapshot("second", 50).Press("Esc").Press("Esc");
  ASSERT_TRUE(RunToEnd(m));
  ASSERT_TRUE(RunToEnd(m));
  const std::vector<std::string> rows = PanelRows(m.host.SnapshotAt("second"));
  EXPECT_EQ(rows[1], Line("Home"));        // keypad 7, Num Lock off
  EXPECT_EQ(rows[2], Line("Up Arrow"));    // the grey key reads the same
  EXPECT_EQ(rows[3], Line("Insert Off"));  // the second Insert press
  EXPECT_EQ(rows[4], Line("Up Arrow"));    // keypad 8
  EXPECT_EQ(KeyNames[43], "Insert");
  EXPECT_EQ(KeyNames[52], "Right Arrow");
}

TEST(LearnTheKeyboard, EnhancedNamesKeepThePad) {
  test::NamingMachine m;
  m.host.Press("Kp7")
      .Press("Home")
      .Snapshot("named", 50)
      .Press("Esc")
      .Press("Esc");
  ASSERT_TRUE(RunToEnd(m));
  const std::vector<std::string> rows = PanelRows(m.host.SnapshotAt("named"));
  EXPECT_EQ(rows[1], Line("Pad Home"));
  EXPECT_EQ(rows[2], Line("Home"));
}

// ---- NameKey and LockChange on their own ------------------------------------

struct Named {
  std::string name;
  uint16_t word;
};

// Names events until the script runs out.
std::vector<Named> NameAll() {
  std::vector<Named> all;
  try {
    for (;;) {
      Named n;
      NameKey(n.name, n.word);
      all.push_back(n);
    }
  } catch (const ScriptExhausted&) {
  }
  return all;
}

TEST(NameKey, LockChangesAreNamedAndLeaveTheKeystroke) {
  test::NamingMachine m;
  m.host.Locks(kCapsLock)
      .Press("a")
      .Locks(kCapsLock | kNumLock | kScrollLock)
      .Locks(0)
      .Locks(kScrollLock);
  const std::vector<Named> named = NameAll();
  ASSERT_EQ(named.size(), 5u);
  EXPECT_EQ(named[0].name, "Caps On");
  EXPECT_EQ(named[0].word, 0);
  EXPECT_EQ(named[1].name, "a");  // a report, not a key: a stays small
  EXPECT_EQ(named[1].word, 0x1E61);
  // Two locks at once: only Num Lock (before Scroll Lock) is named.
  EXPECT_EQ(named[2].name, "NumLock On");
  // All three off: Caps Lock is named.
  EXPECT_EQ(named[3].name, "Caps Off");
  EXPECT_EQ(named[4].name, "ScrollLock On");
}

// Keys that arrive together (one read of a fast terminal) are named one by
// one with the modifiers and locks of their own press, and a lock change
// between two keys is named between them.
TEST(NameKey, EachKeyOfABurstWithItsOwnModifiersAndLocks) {
  test::NamingMachine m;
  KeyEvent capsOn = Pressed(Key::CapsLock);
  capsOn.locksKnown = kCapsLock;
  capsOn.locksOn = kCapsLock;
  KeyEvent plainB = Pressed(Key::B);
  plainB.locksKnown = kCapsLock;
  plainB.locksOn = kCapsLock;
  const KeyEvent burst[] = {
      Pressed(Key::LeftShift),
      Pressed(Key::A, kLeftShift),
      Released(Key::A, kLeftShift),
      Released(Key::LeftShift, kLeftShift),
      Pressed(Key::A),
      capsOn,
      plainB,
      Pressed(Key::RightCtrl),
      Pressed(Key::Pause, kRightCtrl),
      Released(Key::RightCtrl, kRightCtrl),
  };
  for (size_t i = 0; i < std::size(burst); ++i)
    m.host.Event(burst[i], i == 0 ? 100 : 0);
  const std::vector<Named> named = NameAll();
  std::vector<std::string> names;
  for (const Named& n : named) names.push_back(n.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Shift A", "a", "Caps On", "B",
                                             "Control Break"}));
  EXPECT_EQ(named.back().word, 0xFFFF);
}

TEST(NameKey, ModifiersAloneNameNothing) {
  test::NamingMachine m;
  for (Key k : {Key::LeftShift, Key::RightShift, Key::LeftCtrl, Key::RightCtrl,
                Key::LeftAlt, Key::RightAlt}) {
    m.host.Event(Pressed(k)).Event(Released(k));
  }
  EXPECT_TRUE(NameAll().empty());
}

TEST(NameKey, UnknownKeyWordClicksAndHasNoModifier) {
  test::NamingMachine m;
  // 65 entered with Alt and the keypad's 6 and 5: the character alone.
  m.host.Event(Pressed(Key::LeftAlt, kLeftAlt))
      .Event(Pressed(Key::Kp6, kLeftAlt))
      .Event(Pressed(Key::Kp5, kLeftAlt))
      .Event(Released(Key::LeftAlt, kLeftAlt));
  const std::vector<Named> named = NameAll();
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].name, "Unknown Key");
  EXPECT_EQ(named[0].word, 0x0041);
  ASSERT_EQ(m.host.tones.size(), 1u);
  EXPECT_TRUE(Clicked(m.host.tones[0]));
}

TEST(NameKey, InsertStateOnlyWithoutAModifier) {
  test::NamingMachine m;
  m.host.Press("Insert")
      .Press("Insert")
      .Press("Shift+Insert")
      .Press("Kp0")
      .Press("Ctrl+Insert");
  std::vector<std::string> names;
  for (const Named& n : NameAll()) names.push_back(n.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Insert On", "Insert Off", "Shift Insert",
                                      "Pad Insert Off", "Control Insert"}));
}

TEST(NameKey, ModifierWordsComeFromTheKeysHeld) {
  struct Case {
    KeyEvent event;
    uint8_t locks;
    const char* name;
  };
  KeyEvent capsA = Pressed(Key::A);
  KeyEvent capsShiftA = Pressed(Key::A, kRightShift);
  const Case cases[] = {
      {Pressed(Key::Digit1, kLeftShift), 0, "Shift !"},
      {capsA, kCapsLock, "A"},
      {capsShiftA, kCapsLock, "Shift a"},
      {Pressed(Key::F4, kRightAlt), 0, "Alt F4"},
      {Pressed(Key::A, kLeftShift | kLeftCtrl | kLeftAlt), 0,
       "Shift Control Alt a"},
      {Pressed(Key::Escape, kRightShift), 0, "Shift Escape"},
      {Pressed(Key::Kp7), kNumLock, "Pad 7"},
      {Pressed(Key::Kp7), 0, "Pad Home"},
      {Pressed(Key::Kp7, kLeftShift), kNumLock, "Shift Pad Home"},
      {Pressed(Key::PrintScreen, kLeftCtrl), 0, "Control Print Screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::NamingMachine m;
    SetKeyboardFlag(kFlagCapsLock, c.locks & kCapsLock);
    SetKeyboardFlag(kFlagNumLock, c.locks & kNumLock);
    m.host.Event(c.event);
    const std::vector<Named> named = NameAll();
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].name, c.name);
  }
}

}  // namespace
}  // namespace kq
