#include "opentyping/text_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/sound_cues.h"
#include "support/test_machine.h"

namespace kq {
namespace {

class TextBufferTest : public ::testing::Test {
 protected:
  TextBufferTest() { ObtainTextBuffer(); }

  // Appends one character at a time until `count` are stored.
  static void FillTo(int count) {
    while (UsedCount() < count) ASSERT_TRUE(AppendText("x"));
  }

  test::TestMachine m;
};

TEST_F(TextBufferTest, ClearedBufferCounts) {
  ASSERT_TRUE(AppendText("abc"));
  ClearText();
  EXPECT_EQ(UsedCount(), 0);
  EXPECT_EQ(FreeCount(), 4096);
  EXPECT_TRUE(IsEmpty());
  EXPECT_FALSE(IsFull());
  EXPECT_EQ(TextCharAt(1), 0);
}

TEST_F(TextBufferTest, StoresAndReadsBackInOrder) {
  ASSERT_TRUE(AppendText("ab\r\n"));
  ASSERT_TRUE(AppendText("c"));
  std::string stored;
  for (uint16_t p = 1; p <= UsedCount(); ++p)
    stored += static_cast<char>(TextCharAt(p));
  EXPECT_EQ(stored, "ab\r\nc");
  EXPECT_EQ(UsedCount() + FreeCount(), 4096);
  EXPECT_EQ(TextCharAt(0), 0);
  EXPECT_EQ(TextCharAt(6), 0);
  EXPECT_TRUE(m.host.bells.empty());
}

struct AppendCase {
  int stored;
  std::string text;
  bool accepted;
  int storedAfter;
};

// The bell rings, through the display, for every append that is refused,
// and the buffer is then left as it was.
TEST_F(TextBufferTest, AppendIsAllOrNothing) {
  const AppendCase cases[] = {
      {4095, "\r\n", false, 4095},
      {4095, "y", true, 4096},
      {4096, "y", false, 4096},
      {4096, "", false, 4096},
      {4000, "", true, 4000},
      {0, "", true, 0},
      {3841, std::string(255, 'z'), true, 4096},
      {3842, std::string(255, 'z'), false, 3842},
  };
  SoundCuesOn = false;  // the bell is not one of the speaker cues
  for (const AppendCase& c : cases) {
    ClearText();
    FillTo(c.stored);
    m.host.bells.clear();
    EXPECT_EQ(AppendText(c.text), c.accepted)
        << c.stored << "+" << c.text.size();
    EXPECT_EQ(UsedCount(), c.storedAfter) << c.stored << "+" << c.text.size();
    EXPECT_EQ(m.host.bells.size(), c.accepted ? 0u : 1u)
        << c.stored << "+" << c.text.size();
    EXPECT_EQ(IsFull(), c.storedAfter == 4096);
  }
  EXPECT_TRUE(m.host.tones.empty());
}

TEST_F(TextBufferTest, DropLastNeedsThatManyCharacters) {
  ASSERT_TRUE(AppendText("a"));
  EXPECT_FALSE(DropLast(2));
  EXPECT_EQ(UsedCount(), 1);
  EXPECT_TRUE(DropLast(0));
  EXPECT_EQ(UsedCount(), 1);
  EXPECT_TRUE(DropLast(1));
  EXPECT_TRUE(IsEmpty());
  EXPECT_FALSE(DropLast(1));
  EXPECT_TRUE(m.host.bells.empty());
}

// A run starts with an empty buffer, whatever an earlier run in the same
// process left in it.
TEST_F(TextBufferTest, EachRunStartsEmpty) {
  ASSERT_TRUE(AppendText("left over"));
  HeadlessHost host;
  host.Press("Esc");  // at the demonstration notice: the program ends
  ASSERT_EQ(test::RunScenario(host, {"/NT"}), 0);
  EXPECT_TRUE(IsEmpty());
  EXPECT_EQ(TextCharAt(1), 0);
}

}  // namespace
}  // namespace kq
