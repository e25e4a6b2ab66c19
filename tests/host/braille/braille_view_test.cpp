// What the display is to show, with no BRLTTY: the words, the cue words in
// front of them, the model with its cursor, and the pieces panning moves
// through.
#include "host/braille/braille_view.h"

#include <gtest/gtest.h>

namespace kq {
namespace {

TEST(BrailleView, WordsReplaceEachOtherAndCueWordsLeadTheNext) {
  BrailleView view;
  EXPECT_TRUE(view.Utterances({"Student's Menu", "Do you want to"}));
  EXPECT_EQ(view.Shown(), (BrailleText{"Student's Menu  Do you want to", 0}));
  // A line break inside an utterance is a blank.
  EXPECT_TRUE(view.Utterances({"two\nlines"}));
  EXPECT_EQ(view.Shown().text, "two lines");
  // A cue shows at once; the words after it follow its word.
  EXPECT_TRUE(view.Cue("wrong"));
  EXPECT_EQ(view.Shown(), (BrailleText{"wrong", 0}));
  EXPECT_TRUE(view.Cue("done"));
  EXPECT_EQ(view.Shown().text, "wrong done");
  EXPECT_TRUE(view.Utterances({"f o x"}));
  EXPECT_EQ(view.Shown().text, "wrong done f o x");
  // Once shown with them, the cue words are gone from later batches.
  EXPECT_TRUE(view.Utterances({"jumps"}));
  EXPECT_EQ(view.Shown().text, "jumps");
  // Nothing to show changes nothing.
  EXPECT_FALSE(view.Utterances({}));
  EXPECT_FALSE(view.Utterances({"jumps"}));
  EXPECT_FALSE(view.Cue(""));
}

TEST(BrailleView, TheModelShowsOnlyOnceNoWordsAreShowing) {
  BrailleView view;
  view.Utterances({"a s d f space"});
  EXPECT_FALSE(view.Model("asdf asdf"));  // the announcement stays
  EXPECT_EQ(view.Shown().text, "a s d f space");
  view.KeyPressed();
  EXPECT_TRUE(view.Model("sdf asdf"));
  EXPECT_EQ(view.Shown(), (BrailleText{"sdf asdf", 1}));
  EXPECT_TRUE(view.Model("df asdf"));
  EXPECT_EQ(view.Shown(), (BrailleText{"df asdf", 1}));
  // A cue after a key hides the model until the next key; a cue from
  // before the key is not put in front of later words.
  EXPECT_TRUE(view.Cue("wrong"));
  EXPECT_FALSE(view.Model("df asdf"));
  view.KeyPressed();
  EXPECT_TRUE(view.Utterances({"Good"}));
  EXPECT_EQ(view.Shown().text, "Good");
  // The line's end leaves what shows.
  view.KeyPressed();
  EXPECT_FALSE(view.Model(""));
  EXPECT_EQ(view.Shown().text, "Good");
}

TEST(BraillePieces, BreakAfterTheLastBlankThatFits) {
  struct Case {
    const char* text;
    size_t cells;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"", 40, {""}},
      {"short", 40, {"short"}},
      {"exactly ten", 11, {"exactly ten"}},
      // The blank that ends a piece is dropped when it falls at the edge.
      {"Home keys for the left hand",
       10,
       {"Home keys ", "for the ", "left hand"}},
      {"abcd efgh", 4, {"abcd", "efgh"}},
      // A word longer than the display is cut where the display ends.
      {"abcdefghij kl", 4, {"abcd", "efgh", "ij ", "kl"}},
      // Characters, not bytes: each of these is two bytes.
      {"\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9",
       4,
       {"\xC3\xA9\xC3\xA9\xC3\xA9 ", "\xC3\xA9"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BraillePieces(c.text, c.cells), c.pieces) << c.text;
  EXPECT_EQ(Utf8Length("caf\xC3\xA9"), 4u);
}

}  // namespace
}  // namespace kq
