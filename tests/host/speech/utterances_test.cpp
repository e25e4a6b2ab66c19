// Cutting the heard stream into utterances.
#include "host/speech/utterances.h"

#include <gtest/gtest.h>

namespace kq {
namespace {

TEST(UtterancesTest, SpokenTextIsTidyUtf8) {
  struct Case {
    std::string cp437, spoken;
  };
  const Case cases[] = {
      {"  Student's Menu  ", "Student's Menu"},
      {"Put the fingers\r\n  of your hand\r\n\r\n",
       "Put the fingers\nof your hand"},
      {"a\tb\a\bc", "a bc"},
      {"\xC9\xCD Title \xCD\xBB", "\u2554\u2550 Title \u2550\u2557"},
      {"   \r\n  ", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpokenText(c.cp437), c.spoken) << c.cp437;
}

TEST(UtterancesTest, LeaderDotsArePauses) {
  struct Case {
    std::string cp437, spoken;
  };
  const Case cases[] = {
      {"  ANN ...............ASDF      100",  // the high-five table
       "ANN, ASDF 100"},
      {"KQ-150  Classroom Pack, up to 15 computers ......... $589.00",
       "KQ-150 Classroom Pack, up to 15 computers, $589.00"},
      {"one...two", "one, two"},
      {"Name: ..... Ann", "Name: Ann"},  // already a pause: no second mark
      {"Please wait...", "Please wait"},
      {"..... 43\r\nEnd ....\r\n....", "43\nEnd"},
      {"1.5 and 1..2 stay", "1.5 and 1..2 stay"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpokenText(c.cp437), c.spoken) << c.cp437;
}

TEST(UtterancesTest, EachSayAndEachRunUpToAWaitIsOneUtterance) {
  UtteranceBuilder b;
  b.Ordinary(2, 3, " Press Enter");
  b.Ordinary(14, 3, " to go on");      // follows on: same line
  b.Ordinary(2, 5, "or Escape.\r\n");  // elsewhere: a new line
  b.SayBegins();
  b.SayWords("a ");
  b.SayWords("s ");
  b.SayWords("\r\n");  // the speech window's fresh row
  b.SayWords("space ");
  b.SayEnds();
  b.SayBegins();  // a Say with no words says nothing
  b.SayEnds();
  b.Ordinary(5, 12, "a");
  EXPECT_EQ(b.Take(),
            (std::vector<std::string>{"Press Enter to go on\nor Escape.",
                                      "a s space", "a"}));
  EXPECT_TRUE(b.Take().empty());

  // A wait inside a Say (the word pause) leaves the Say whole.
  b.SayBegins();
  b.SayWords("one ");
  EXPECT_TRUE(b.Take().empty());
  b.SayWords("two ");
  b.SayEnds();
  EXPECT_EQ(b.Take(), std::vector<std::string>{"one two"});
}

}  // namespace
}  // namespace kq
