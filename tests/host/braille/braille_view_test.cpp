// What the display is to show, with no BRLTTY: the words, the cue words in
// front of them, the model with its cursor, and the pieces panning moves
// through.
#include "host/braille/braille_view.h"

#include <gtest/gtest.h>

namespace kq {
namespace {

// Far enough apart that nothing is joined or held.
constexpr int64_t kLater = 10000;

TEST(BrailleView, WordsReplaceEachOtherAndCueWordsLeadTheNext) {
  BrailleView view;
  int64_t t = 0;
  EXPECT_TRUE(view.Utterances({"Student's Menu", "Do you want to"}, t));
  EXPECT_EQ(view.Shown(), (BrailleText{"Student's Menu  Do you want to", 0}));
  // A line break inside an utterance is a blank.
  EXPECT_TRUE(view.Utterances({"two\nlines"}, t += kLater));
  EXPECT_EQ(view.Shown().text, "two lines");
  // A cue shows at once; the words after it follow its word.
  EXPECT_TRUE(view.Cue("wrong", t += kLater));
  EXPECT_EQ(view.Shown(), (BrailleText{"wrong", 0}));
  EXPECT_TRUE(view.Cue("done", t));
  EXPECT_EQ(view.Shown().text, "wrong done");
  EXPECT_TRUE(view.Utterances({"f o x"}, t));
  EXPECT_EQ(view.Shown().text, "wrong done f o x");
  // Once their time is over, the cue words are gone from later batches.
  view.KeyPressed(t += kLater);
  EXPECT_TRUE(view.Utterances({"jumps"}, t));
  EXPECT_EQ(view.Shown().text, "jumps");
  // Nothing to show changes nothing.
  EXPECT_FALSE(view.Utterances({}, t));
  EXPECT_FALSE(view.Cue("", t));
}

TEST(BrailleView, AnnouncementsCloseTogetherAreJoinedUntilAKey) {
  BrailleView view;
  // The title's announcements, said one after another on the screen.
  const char* title[] = {"Keyquill Student Program", "copyright 1994",
                         "all rights reserved"};
  int64_t t = 0;
  for (const char* a : title) view.Utterances({a}, t += 60);
  EXPECT_EQ(view.Shown().text,
            "Keyquill Student Program  copyright 1994  all rights reserved");
  // Each is reached by panning, from the first.
  EXPECT_EQ(BraillePieces(view.Shown().text, 40),
            (std::vector<std::string>{
                "Keyquill Student Program  copyright 1994",
                "all rights reserved"}));
  // After a key, or after a while, the next replaces it.
  view.KeyPressed(t += 100);
  view.Utterances({"This program is a demonstration"}, t);
  EXPECT_EQ(view.Shown().text, "This program is a demonstration");
  view.Utterances({"Type your name"}, t += BrailleView::kJoinMs);
  EXPECT_EQ(view.Shown().text, "Type your name");
}

TEST(BrailleView, TheHighlightedItemOfANewListLeads) {
  BrailleView view;
  view.Highlight("Work with Keyboard Drills on the Disk");
  view.Utterances({"Student's Menu", "Do you want to",
                   "Work with Keyboard Drills on the Disk"},
                  0);
  EXPECT_EQ(view.Shown().text.substr(0, 39),
            "Work with Keyboard Drills on the Disk  ");
  EXPECT_NE(view.Shown().text.find("Student's Menu  Do you want to"),
            std::string::npos);
  // Only that batch: the next keeps its own order.
  view.KeyPressed(kLater);
  view.Utterances({"Student's Menu", "Work with"}, kLater);
  EXPECT_EQ(view.Shown().text, "Student's Menu  Work with");
}

TEST(BrailleView, TheModelShowsOnceNoWordsAreShowingAndACueHasHadItsTime) {
  BrailleView view;
  int64_t t = 0;
  view.Utterances({"a s d f space"}, t);
  EXPECT_FALSE(view.Model("asdf asdf", t));  // the announcement stays
  EXPECT_EQ(view.Shown().text, "a s d f space");
  view.KeyPressed(t += 500);
  EXPECT_TRUE(view.Model("sdf asdf", t));
  EXPECT_EQ(view.Shown(), (BrailleText{"sdf asdf", 1}));
  EXPECT_TRUE(view.Model("df asdf", t += 500));
  EXPECT_EQ(view.Shown(), (BrailleText{"df asdf", 1}));
  // A cue's word stays through the keys typed while a finger finds it.
  EXPECT_TRUE(view.Cue("wrong", t += 500));
  const int64_t cue = t;
  EXPECT_FALSE(view.Model("df asdf", t));
  view.KeyPressed(t += 500);
  EXPECT_FALSE(view.Model("f asdf", t));
  EXPECT_EQ(view.Shown().text, "wrong");
  view.KeyPressed(t = cue + BrailleView::kCueDwellMs);
  EXPECT_TRUE(view.Model("asdf", t));
  EXPECT_EQ(view.Shown(), (BrailleText{"asdf", 1}));
  // The line's end leaves what shows.
  view.KeyPressed(t += 500);
  EXPECT_FALSE(view.Model("", t));
  EXPECT_EQ(view.Shown().text, "asdf");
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
