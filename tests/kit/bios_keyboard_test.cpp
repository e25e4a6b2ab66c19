/*
 * Feeds key events straight into a BiosKeyboard and checks the words it queues when the buffer
 * overflows, on Ctrl+Break, and for events that change only flags.
 */
#include "kit/bios_keyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace kq {
namespace {

KeyEvent Letter(int i) {
  KeyEvent e;
  // Needs the letter keys to be consecutive in Key, so that 15 gives P.
  e.key = static_cast<Key>(static_cast<int>(Key::A) + i);
  return e;
}

std::vector<uint16_t> Drain(BiosKeyboard& kb) {
  std::vector<uint16_t> words;
  while (kb.HasKey()) words.push_back(kb.Pop());
  return words;
}

TEST(BiosKeyboard, HoldsSixteenWordsInOrderAndDropsTheRest) {
  BiosKeyboard kb;
  // Go round the ring once so that wrapping is exercised.
  for (int i = 0; i < 5; ++i) kb.OnKeyEvent(Letter(0));
  Drain(kb);
  // Letters 16 to 19, q to t, find the buffer full and are lost; the older words stay.
  for (int i = 0; i < 20; ++i) kb.OnKeyEvent(Letter(i));
  std::vector<uint16_t> words = Drain(kb);
  ASSERT_EQ(words.size(), 16u);
  EXPECT_EQ(words.front(), 0x1E61);  // a
  EXPECT_EQ(words.back(), 0x1970);   // p, the sixteenth
}

TEST(BiosKeyboard, CtrlBreakEmptiesTheBufferAndLeavesWordZero) {
  BiosKeyboard kb;
  for (int i = 0; i < 16; ++i) kb.OnKeyEvent(Letter(i));
  KeyEvent brk;
  brk.key = Key::Pause;
  brk.mods = kRightCtrl;
  kb.OnKeyEvent(brk);
  kb.OnKeyEvent(Letter(1));
  // The break discards all sixteen letters, and b, pressed afterwards, queues behind its zero
  // word.
  EXPECT_EQ(Drain(kb), (std::vector<uint16_t>{0x0000, 0x3062}));
}

TEST(BiosKeyboard, EventsWithoutWordsStillSetTheFlags) {
  BiosKeyboard kb;
  kb.OnKeyEvent(LockReport(kNumLock, kNumLock));
  KeyEvent shift;
  shift.key = Key::LeftShift;
  kb.OnKeyEvent(shift);
  EXPECT_FALSE(kb.HasKey());
  EXPECT_EQ(kb.flags.shift, kFlagNumLock | kFlagLeftShift);
  // Clear resets the lock and Shift flags too, with no release event needed.
  kb.Clear();
  EXPECT_EQ(kb.flags.shift, 0);
}

}  // namespace
}  // namespace kq
