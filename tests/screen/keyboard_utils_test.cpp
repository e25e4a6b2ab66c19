/*
 * Checks the helpers for key waits, BIOS-style key reads, pauses, stopwatches and screen reads
 * against a simulated machine. A typical test builds a TestMachine, scripts key presses on its
 * host, calls a helper and then looks at the globals it leaves, such as LastKey and ExtendedFlag.
 * Refused keys are seen through the tones the host records, and pauses through a simulated clock,
 * so exact milliseconds can be expected. Settings a test does not set itself are expected at their
 * start-up values, with the cues on and the speech line not off.
 */
#include "screen/keyboard_utils.h"

#include <gtest/gtest.h>

#include "kit/crt.h"
#include "kit/key_codes.h"
#include "screen/sound_cues.h"
#include "support/test_machine.h"

namespace kq {
namespace {

// The click for a refused key. Pitch and length must both match, so that another cue is not taken
// for it.
bool ClickedAt(const ToneRecord& t) { return t.hz == 50 && t.lengthMs == 50; }

// ---- The switch keys -------------------------------------------------------

// Ctrl-S flips the cues and Ctrl-V the speech line; nothing else flips
// either, including a pick list's end key whose low byte is 19 or 22.
TEST(SwitchKeys, EachFlipsItsOwnSettingAndNoOtherKeyDoes) {
  struct Case {
    int key;
    // The two settings are those after a single application, starting from cues on and speech line
    // not off.
    bool isSwitch, cuesOn, speechLineOff;
  };
  // The key must be compared as a whole number. 0x0113 and 0x0116 have low bytes 19 and 22, so
  // cutting them to a byte would turn them into Ctrl-S and Ctrl-V. 0x1300 carries the 19 in its
  // high byte instead.
  const Case cases[] = {
      {kCtrlS, true, false, false}, {kCtrlV, true, true, true},
      {'s', false, true, false},    {'S', false, true, false},
      {'v', false, true, false},    {0, false, true, false},
      {kCtrlW, false, true, false}, {0x1300, false, true, false},
      {0x0113, false, true, false}, {0x0116, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    test::TestMachine machine;
    EXPECT_EQ(IsSwitchKey(c.key), c.isSwitch);
    EXPECT_EQ(ApplySwitchKey(c.key), c.isSwitch);
    EXPECT_EQ(SoundCuesOn, c.cuesOn);
    EXPECT_EQ(SpeechLineOff, c.speechLineOff);
    // A second application undoes the first for a switch key and again does nothing for the
    // others, so each row ends where it began.
    ApplySwitchKey(c.key);
    EXPECT_TRUE(SoundCuesOn);
    EXPECT_FALSE(SpeechLineOff);
  }
}

// ---- Key waits -------------------------------------------------------------

TEST(WaitKey, CtrlSTwiceLeavesTheCuesAsTheyWere) {
  test::TestMachine machine;
  machine.host.Press("Ctrl+S").Press("Ctrl+S").Press("a");
  WaitKey();
  // WaitKey consumes the switch keys itself and returns with the first other key. It keeps the
  // case as typed: 97 is the small a, where WaitKeyIn would give 65.
  EXPECT_EQ(LastKey, 97);
  EXPECT_FALSE(ExtendedFlag);
  EXPECT_TRUE(SoundCuesOn);
  EXPECT_TRUE(machine.host.tones.empty());  // the toggles are silent
}

TEST(WaitKey, TogglesFlipCuesAndSpeechLine) {
  test::TestMachine machine;
  machine.host.Press("Ctrl+S").Press("Ctrl+V").Press("b");
  WaitKey();
  EXPECT_EQ(LastKey, 'b');
  EXPECT_FALSE(SoundCuesOn);
  EXPECT_TRUE(SpeechLineOff);
}

// LastKey alone is ambiguous for these keys: 59 is F1's scan code but also the character code of a
// semicolon. ExtendedFlag tells the two apart.
TEST(WaitKey, ExtendedKeysGiveTheirScanCode) {
  struct Case {
    const char* key;
    uint8_t scan;
  };
  const Case cases[] = {{"F1", 59},   {"Alt+X", 45},     {"PgUp", 73},
                        {"PgDn", 81}, {"Shift+Tab", 15}, {"Delete", 83}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    test::TestMachine machine;
    machine.host.Press(c.key);
    WaitKey();
    EXPECT_EQ(LastKey, c.scan);
    EXPECT_TRUE(ExtendedFlag);
  }
}

// Alt-R's scan code is 19, the code of Ctrl-S; it must not flip the cues.
TEST(WaitKey, AltRIsNotCtrlS) {
  test::TestMachine machine;
  machine.host.Press("Alt+R");
  WaitKey();
  EXPECT_EQ(LastKey, 19);
  EXPECT_TRUE(ExtendedFlag);
  EXPECT_TRUE(SoundCuesOn);
}

TEST(WaitKeyIn, UpperCasesAndSkipsToggles) {
  test::TestMachine machine;
  machine.host.Press("Ctrl+S").Press("Ctrl+S").Press("a");
  // An empty set accepts any key instead of refusing all of them.
  WaitKeyIn(CharSet{});
  EXPECT_EQ(LastKey, 65);
  EXPECT_TRUE(SoundCuesOn);
}

// Escape ends the wait although the set holds only 13, so a caller must be ready for 27 whatever
// set it passes.
TEST(WaitKeyIn, OtherKeysClickUntilAMemberOrEscape) {
  test::TestMachine machine;
  machine.host.Press("x").Press("F1").Press("Esc").Press("x").Press("Enter");
  const CharSet enter = Chars({13});
  WaitKeyIn(enter);
  EXPECT_EQ(LastKey, 27);
  EXPECT_FALSE(ExtendedFlag);
  ASSERT_EQ(machine.host.tones.size(), 2u);  // x and F1
  EXPECT_TRUE(ClickedAt(machine.host.tones[0]));
  EXPECT_TRUE(ClickedAt(machine.host.tones[1]));
  // The second wait goes on with the keys queued behind Escape: x is refused with the third click
  // and Enter is accepted.
  WaitKeyIn(enter);
  EXPECT_EQ(LastKey, 13);
  EXPECT_EQ(machine.host.tones.size(), 3u);
}

// The set is tested by value: PgUp (scan 73) passes for 'I'.
TEST(WaitKeyIn, ExtendedKeyAcceptedByValue) {
  test::TestMachine machine;
  machine.host.Press("PgUp");
  // PgDn's scan code, 81, is likewise the code of Q, so letters used as menu answers can also let
  // paging keys through.
  WaitKeyIn(Chars("IQ"));
  EXPECT_EQ(LastKey, 73);
  EXPECT_TRUE(ExtendedFlag);
  EXPECT_TRUE(machine.host.tones.empty());
}

// The refused F1 is an extended key, so the flag must be renewed for the key that follows. A stale
// flag would make the accepted Y look like scan code 89.
TEST(WaitKeyIn, OrdinaryKeyAfterRefusedExtendedKeyIsNotExtended) {
  test::TestMachine machine;
  machine.host.Press("F1").Press("y");
  WaitKeyIn(Chars("YN"));
  EXPECT_EQ(LastKey, 'Y');
  EXPECT_FALSE(ExtendedFlag);
  EXPECT_EQ(machine.host.tones.size(), 1u);
}

TEST(WaitKeyIn, AccentedSmallLettersBecomeCapitals) {
  test::TestMachine machine;
  // The event goes straight to the keyboard, not through the host's script. In code page 437 the
  // capital of 0x82 is 0x90; the ASCII rule of subtracting 32 would give 0x62, a small b.
  kit::Keyboard().OnKeyEvent(
      KeyEvent{Key::Text, 0, KeyAction::Press, 0, 0, 0x82});  // e acute
  WaitKeyIn(CharSet{});
  EXPECT_EQ(LastKey, 0x90);
}

// ---- BIOS questions
// ----------------------------------------------------------

TEST(BiosQuestions, EnhancedReadsKeepF11) {
  test::TestMachine machine;
  machine.host.Press("F11").Press("a");
  EnhancedKeyboard = true;
  // A key word has the scan code in its high byte and the character in its low byte. F11 has no
  // character, hence 0x8500, while 0x1E61 is scan code 0x1E with 0x61, the letter a.
  EXPECT_EQ(ReadBiosKey(), 0x8500);
  EXPECT_EQ(ReadBiosKey(), 0x1E61);
}

TEST(BiosQuestions, StandardReadsDropWhatTheOldKeyboardLacked) {
  test::TestMachine machine;
  machine.host.Press("F11", 0).Press("a", 0);
  EnhancedKeyboard = false;
  // Without this check the test could pass merely because F11 had never arrived. With it, the read
  // below must have thrown F11 away and gone on to the a.
  ASSERT_TRUE(kit::KeyWordWaiting());  // F11 is in the buffer
  EXPECT_EQ(ReadBiosKey(), 0x1E61);
}

TEST(BiosQuestions, KeyWaitingLeavesTheKey) {
  test::TestMachine machine;
  EXPECT_FALSE(KeyWaiting());
  machine.host.Press("a", 0);
  EXPECT_TRUE(KeyWaiting());
  // Asking twice shows that the question does not consume the key. Only ReadBiosKey takes it,
  // after which nothing is waiting.
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadBiosKey(), 0x1E61);
  EXPECT_FALSE(KeyWaiting());
}

TEST(BiosQuestions, DetectsTheEnhancedKeyboardAndLeavesTheFlags) {
  test::TestMachine machine;
  // Num Lock is set beforehand so that a detection which cleared or replaced the flags would show.
  kit::Keyboard().flags.shift = kFlagNumLock;
  EXPECT_TRUE(DetectEnhancedKeyboard());
  EXPECT_TRUE(EnhancedKeyboard);
  EXPECT_EQ(kit::Keyboard().flags.shift, kFlagNumLock);
}

TEST(BiosQuestions, SetKeyboardFlag) {
  test::TestMachine machine;
  kit::Keyboard().flags.shift = kFlagCapsLock | kFlagNumLock;
  // Only the named bit may change: Num Lock stays on while Caps Lock is cleared and Insert is set.
  SetKeyboardFlag(kFlagCapsLock, false);
  EXPECT_EQ(kit::Keyboard().flags.shift, kFlagNumLock);
  SetKeyboardFlag(kFlagInsert, true);
  EXPECT_EQ(kit::Keyboard().flags.shift, kFlagNumLock | kFlagInsert);
}

// The first byte has one bit for either Ctrl key, 0x04, and one for either Alt key, 0x08. Bits
// 0x01 and 0x02 of the second byte then mark the left one, so 0x04 with 0x00 is right Ctrl and
// with 0x01 left Ctrl. In the last row the second byte is 0x03 but the first has neither bit, so
// no Ctrl or Alt is reported, and locks do not count as modifiers.
TEST(BiosQuestions, ShiftStateDecodesBothFlagBytes) {
  struct Case {
    uint8_t first, second;
    ShiftStateRecord want;
  };
  // RShift LShift RCtrl LCtrl RAlt LAlt Scroll Num Caps Ins Any
  const Case cases[] = {
      {0x01, 0, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {0x02, 0, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {0x04, 0x00, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
      {0x04, 0x01, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
      {0x08, 0x00, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
      {0x08, 0x02, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {0xF0, 0x03, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0}},  // locks alone
  };
  for (const Case& c : cases) {
    // The bytes are cast to int because a stream would print a uint8_t as a character.
    SCOPED_TRACE(testing::Message()
                 << std::hex << int(c.first) << "/" << int(c.second));
    test::TestMachine machine;
    kit::Keyboard().flags = BiosFlags{c.first, c.second};
    ReadShiftState();
    const ShiftStateRecord& s = ShiftState;
    const ShiftStateRecord& w = c.want;
    EXPECT_EQ(s.RightShift, w.RightShift);
    EXPECT_EQ(s.LeftShift, w.LeftShift);
    EXPECT_EQ(s.RightCtrl, w.RightCtrl);
    EXPECT_EQ(s.LeftCtrl, w.LeftCtrl);
    EXPECT_EQ(s.RightAlt, w.RightAlt);
    EXPECT_EQ(s.LeftAlt, w.LeftAlt);
    EXPECT_EQ(s.ScrollLockOn, w.ScrollLockOn);
    EXPECT_EQ(s.NumLockOn, w.NumLockOn);
    EXPECT_EQ(s.CapsLockOn, w.CapsLockOn);
    EXPECT_EQ(s.InsertOn, w.InsertOn);
    EXPECT_EQ(s.AnyModifier, w.AnyModifier);
  }
}

TEST(BiosQuestions, BreakCheckGoesToTheHost) {
  test::TestMachine machine;
  // The value is set on the host directly, so BreakCheckOn can see it only by asking the host.
  machine.host.breakCheck = true;
  EXPECT_TRUE(BreakCheckOn());
  SetBreakCheck(false);
  EXPECT_FALSE(machine.host.breakCheck);
  EXPECT_FALSE(BreakCheckOn());
}

// ---- Pauses and stopwatches -------------------------------------------------

TEST(Pause, ZeroReturnsAtOnce) {
  test::TestMachine machine;
  // The 1234 is a marker: a pause of zero must leave the last elapsed time alone, not write 0 over
  // it.
  PauseElapsedMs = 1234;
  PauseMs(0);
  PauseSeconds(0);
  EXPECT_EQ(machine.host.NowMs(), 0);
  EXPECT_EQ(PauseElapsedMs, 1234);
}

TEST(Pause, RunsItsFullLengthWithoutAKey) {
  test::TestMachine machine;
  PauseMs(250);
  EXPECT_EQ(PauseElapsedMs, 250);
  PauseSeconds(2);
  // The elapsed time covers the latest pause only, whereas the clock adds both: 250 + 2000 = 2250.
  EXPECT_EQ(PauseElapsedMs, 2000);
  EXPECT_EQ(machine.host.NowMs(), 2250);
}

TEST(Pause, KeyCutsItShortAndStaysWaiting) {
  test::TestMachine machine;
  // A key's delay counts from the key before it. The a arrives at 120 and ends the first pause,
  // and the b comes 1500 later, at 1620 on the clock, which is 1500 into the second pause.
  machine.host.Press("a", 120).Press("b", 1500);
  PauseMs(500);
  EXPECT_EQ(PauseElapsedMs, 120);
  EXPECT_EQ(kit::ReadKey(), 'a');
  PauseSeconds(3);
  EXPECT_EQ(PauseElapsedMs, 1500);
  EXPECT_EQ(kit::ReadKey(), 'b');
}

TEST(Pause, KeyAlreadyWaitingReturnsAfterOneMs) {
  test::TestMachine machine;
  machine.host.Press("a", 0);
  ASSERT_TRUE(kit::KeyPressed());
  PauseMs(500);
  EXPECT_EQ(PauseElapsedMs, 1);
  // The first pause left the key unread, so this one is cut short in the same way.
  PauseSeconds(5);
  EXPECT_EQ(PauseElapsedMs, 1);
  EXPECT_EQ(kit::ReadKey(), 'a');
}

// The second byte of an extended key still to be read counts as a key.
TEST(Pause, PendingScanCodeCountsAsAKey) {
  test::TestMachine machine;
  machine.host.Press("F1", 0);
  // An extended key is read in two steps, first 0 and then the scan code. Here the 59 is still
  // owed when the pause starts.
  ASSERT_EQ(kit::ReadKey(), 0);
  PauseMs(500);
  EXPECT_EQ(PauseElapsedMs, 1);
  EXPECT_EQ(kit::ReadKey(), 59);
}

TEST(Stopwatch, StartReadStopReset) {
  test::TestMachine machine;
  // Starting from -1 shows that a read really writes its result, even when that result is 0.
  int32_t ms = -1;
  ResetStopwatch(1);
  ReadStopwatch(1, ms);
  EXPECT_EQ(ms, 0);
  StartStopwatch(1);
  kit::Delay(300);
  ReadStopwatch(1, ms);
  EXPECT_EQ(ms, 300);
  StartStopwatch(1);  // already running: the start stays
  kit::Delay(100);
  ReadStopwatch(1, ms);
  EXPECT_EQ(ms, 400);
  StopStopwatch(1, ms);
  EXPECT_EQ(ms, 400);
  kit::Delay(500);
  ReadStopwatch(1, ms);
  EXPECT_EQ(ms, 400);  // a stopped stopwatch gives its total
  // Stopping it again neither restarts it nor adds the 500 ms that have passed since.
  StopStopwatch(1, ms);
  EXPECT_EQ(ms, 400);
  ResetStopwatch(1);
  ReadStopwatch(1, ms);
  EXPECT_EQ(ms, 0);
}

// Stopwatch 1 runs through both delays, 100 + 50 = 150, and stopwatch 2 only through the second.
TEST(Stopwatch, NumbersAreIndependent) {
  test::TestMachine machine;
  int32_t one = 0, two = 0;
  ResetStopwatch(1);
  ResetStopwatch(2);
  StartStopwatch(1);
  kit::Delay(100);
  StartStopwatch(2);
  kit::Delay(50);
  StopStopwatch(1, one);
  StopStopwatch(2, two);
  EXPECT_EQ(one, 150);
  EXPECT_EQ(two, 50);
}

// ---- Helpers ---------------------------------------------------------------

TEST(SecondsToHms, Table) {
  struct Case {
    uint16_t secs, h, m, s;
  };
  // 65529 is 18 hours (64800) with 729 left, which is 12 minutes and 9 seconds. From 65530 on, the
  // rows expect zeros in place of a converted time.
  const Case cases[] = {{0, 0, 0, 0},    {125, 0, 2, 5},     {3600, 1, 0, 0},
                        {3661, 1, 1, 1}, {65529, 18, 12, 9}, {65530, 0, 0, 0},
                        {65535, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secs);
    // The 99s make sure that all three results are written, zeros included.
    uint16_t h = 99, m = 99, s = 99;
    SecondsToHms(c.secs, h, m, s);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(s, c.s);
  }
}

TEST(TextHelpers, TwoDigits) {
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(42), "42");
  // Two digits is a minimum width, so longer numbers are not cut.
  EXPECT_EQ(TwoDigits(123), "123");
}

TEST(TextHelpers, CollapseSpaces) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Spaces, tabs and line ends are trimmed from both ends first, and a result shorter than three
  // characters becomes empty. That is why "  ab \t", six characters long, gives nothing while
  // "abc" is kept.
  const Case cases[] = {
      {"", ""},
      {"    ", ""},
      {"ab", ""},
      {"  ab \t", ""},
      {"abc", "abc"},
      {"a  b", "a b"},
      {"\t  hello    big   world \r\n", "hello big world"},
      {"a\t\tb", "a\t\tb"},  // only spaces collapse inside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CollapseSpaces(c.in), c.out);
  }
}

// ---- Screen reads
// ------------------------------------------------------------

TEST(ScreenReads, OutsideTheScreenGivesZero) {
  test::TestMachine machine;
  EXPECT_EQ(ScreenCharAt(81, 1), 0);
  EXPECT_EQ(ScreenCharAt(1, 26), 0);
  // Coordinates start at 1, so this is the last cell of the 80 by 25 screen. A blank cell reads as
  // a space, which keeps it distinct from the 0 for a place outside.
  EXPECT_EQ(ScreenCharAt(80, 25), ' ');
  EXPECT_EQ(WindowCharAt(81, 1), 0);
}

TEST(ScreenReads, WindowReadsAreRelativeToTheTextArea) {
  test::TestMachine machine;
  kit::FastWrite("hello", 11, 5, 0x1E);
  // Window column 1, row 1 now means screen column 11, row 5, where the text was written. The
  // Screen functions keep using screen coordinates.
  kit::SetTextArea(11, 5, 40, 10);
  EXPECT_EQ(WindowCharAt(1, 1), 'h');
  EXPECT_EQ(WindowTextAt(1, 1, 5), "hello");
  EXPECT_EQ(WindowTextAt(2, 1, 0), "");
  EXPECT_EQ(ScreenCharAt(11, 5), 'h');
  EXPECT_EQ(ScreenAttrAt(11, 5), 0x1E);
}

TEST(ScreenReads, WindowTextAtBounds) {
  test::TestMachine machine;
  kit::FastWrite("xyz", 78, 1, 0x07);
  // Columns 78 to 80 hold three characters. Asking for more than fit gives an empty string, not a
  // shortened one.
  EXPECT_EQ(WindowTextAt(78, 1, 4), "");  // 4 > 81 - 78
  EXPECT_EQ(WindowTextAt(78, 1, 3), "xyz");
  EXPECT_EQ(WindowTextAt(0, 1, 1), "");
  EXPECT_EQ(WindowTextAt(81, 1, 0), "");
  EXPECT_EQ(WindowTextAt(1, 26, 1), "");
}

TEST(RubOut, ErasesTheCharacterLeftOfTheCursor) {
  test::TestMachine machine;
  kit::SetTextArea(5, 3, 40, 8);
  // With the text area starting at column 5, row 3, this is screen column 5, row 4. The three
  // letters fill columns 5 to 7 and leave the cursor in window column 4, so the rub-out blanks
  // column 7 and steps back to 3.
  kit::GotoXY(1, 2);
  kit::Write("abc");
  EXPECT_TRUE(RubOut());
  EXPECT_EQ(LastKey, 'c');
  EXPECT_EQ(kit::WhereX(), 3);
  EXPECT_EQ(kit::WhereY(), 2);
  EXPECT_EQ(test::TextAt(kit::Video(), 5, 4, 3), "ab ");
  EXPECT_EQ(machine.host.heard.back().text, " ");  // a screen reader hears it
}

TEST(RubOut, InColumnOneChangesNothing) {
  test::TestMachine machine;
  kit::FastWrite("q", 1, 1, 0x07);
  // The 42 shows that a refused rub-out does not touch LastKey, which otherwise receives the
  // erased character.
  LastKey = 42;
  kit::GotoXY(1, 1);
  EXPECT_FALSE(RubOut());
  EXPECT_EQ(LastKey, 42);
  EXPECT_EQ(ScreenCharAt(1, 1), 'q');
}

// Each value is first moved away from its start-up state, and stopwatch 3 is left running with 10
// ms on it, so a reset that missed one of them would be noticed.
TEST(KeyboardUtilsReset, BackToStartUpValues) {
  test::TestMachine machine;
  LastKey = 9;
  ExtendedFlag = true;
  EnhancedKeyboard = true;
  PauseElapsedMs = 5;
  ShiftState.CapsLockOn = true;
  ResetStopwatch(3);
  StartStopwatch(3);
  kit::Delay(10);
  ResetKeyboardUtils();
  int32_t ms = -1;
  ReadStopwatch(3, ms);
  EXPECT_EQ(ms, 0);
  EXPECT_EQ(LastKey, 0);
  EXPECT_FALSE(ExtendedFlag);
  EXPECT_FALSE(EnhancedKeyboard);
  EXPECT_EQ(PauseElapsedMs, 0);
  EXPECT_FALSE(ShiftState.CapsLockOn);
}

}  // namespace
}  // namespace kq
