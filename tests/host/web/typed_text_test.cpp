// Text from a touch keyboard, turned into the keystrokes that type it.
#include "host/web/typed_text.h"

#include <gtest/gtest.h>

namespace kq::web {
namespace {

struct Stroke {
  Key key;
  uint8_t mods;
  uint8_t text;
};

TEST(TypedTextTest, EachCharacterIsThePressAndReleaseOfItsKey) {
  const struct {
    const char* message;
    std::vector<Stroke> strokes;
  } cases[] = {
      {"ta", {{Key::A, 0, 'a'}}},
      {"tHi", {{Key::H, kLeftShift, 'H'}, {Key::I, 0, 'i'}}},
      {"t1 ?", {{Key::Digit1, 0, '1'}, {Key::Space, 0, ' '},
                {Key::Slash, kLeftShift, '?'}}},
      {"t\n", {{Key::Enter, 0, 0}}},
      // e acute is in the code page (0x82) but on no US key; the euro
      // sign is in neither: the program's unknown key.
      {"t\xc3\xa9\xe2\x82\xac", {{Key::Text, 0, 0x82}, {Key::Unknown, 0, 0}}},
      // A control character is no typing.
      {"t\x01z", {{Key::Z, 0, 'z'}}},
  };
  for (const auto& c : cases) {
    const auto events = ParseTextMessage(c.message);
    ASSERT_TRUE(events) << c.message;
    ASSERT_EQ(events->size(), c.strokes.size() * 2) << c.message;
    for (size_t i = 0; i < events->size(); ++i) {
      const KeyEvent& e = (*events)[i];
      const Stroke& want = c.strokes[i / 2];
      EXPECT_EQ(e.key, want.key) << c.message << " " << i;
      EXPECT_EQ(e.mods, want.mods) << c.message << " " << i;
      EXPECT_EQ(e.text, want.text) << c.message << " " << i;
      EXPECT_EQ(e.action, i % 2 ? KeyAction::Release : KeyAction::Press);
    }
  }
}

TEST(TypedTextTest, OnlyWellFormedShortTextIsTyping) {
  for (const std::string& bad :
       {std::string("t"), std::string("x abc"), std::string("dKeyA,0,0,0,a"),
        std::string("t\xc3"), std::string("t\xc0\xaf"),
        std::string("t\xed\xa0\x80"), "t" + std::string(kMaxTextChars + 1, 'a')})
    EXPECT_FALSE(ParseTextMessage(bad)) << bad;
  EXPECT_TRUE(ParseTextMessage("t" + std::string(kMaxTextChars, 'a')));
}

}  // namespace
}  // namespace kq::web
