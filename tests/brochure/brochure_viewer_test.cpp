/*
 * Checks the brochure's line table and the pager that shows it. The table is flat, 21 lines to a
 * page, and the expected screens are built from it, so a wording change needs no edit in
 * ExpectPage. Each viewer test first queues its keys and named snapshots, then calls ViewBrochure,
 * which runs until the queued Esc; the snapshots are compared only after it returns.
 */
#include <gtest/gtest.h>

#include "brochure/brochure.h"
#include "kit/windows.h"
#include "screen/keyboard_utils.h"
#include "support/test_machine.h"

namespace kq {
namespace {

using test::TextAt;

std::string_view Line(int page, int line) {
  return BrochureText[(page - 1) * 21 + line - 1];
}

TEST(BrochureTextTest, FollowsThePageLayout) {
  for (std::string_view line : BrochureText)
    EXPECT_LE(line.size(), 76u) << line;
  const struct {
    int page, line;
    const char* heading;
  } headings[] = {
      {1, 4, "Purpose"},
      {1, 15, "Description"},
      {2, 13, "Target Audience"},
      {3, 6, "Overview of Keyquill"},
      {5, 6, "About the Manual"},
      {5, 21, "Running Keyquill"},
      {6, 13, "Available Packages of Keyquill"},
      {7, 12, "Requirements to Run"},
      {8, 2, "Recommended Ages"},
      {8, 6, "To Order"},
  };
  for (const auto& h : headings) {
    int index = (h.page - 1) * 21 + h.line - 1;
    EXPECT_EQ(BrochureText[index], h.heading);
    EXPECT_TRUE(BrochureText[index - 1].empty()) << h.heading;
    // 168 is 8 pages of 21 lines; the guard keeps a heading on the very last line from reading
    // past the table.
    if (index + 1 < 168) {
      EXPECT_TRUE(BrochureText[index + 1].empty()) << h.heading;
    }
  }
  for (int line = 7; line <= 11; ++line)
    EXPECT_TRUE(Line(2, line).starts_with("* "));
  EXPECT_TRUE(Line(3, 14).starts_with("1. "));
  EXPECT_TRUE(Line(4, 1).starts_with("4. "));
  EXPECT_TRUE(Line(6, 15).starts_with("1. "));
  for (int line : {8, 9, 10, 12, 13, 15, 16, 17, 18, 19, 20, 21})
    EXPECT_FALSE(Line(8, line).empty()) << line;
}

// A page as the viewer shows it: its lines on rows 2-22, the navigation on 24.
void ExpectPage(const VideoState& v, int page, const std::string& label) {
  for (int line = 1; line <= 21; ++line) {
    std::string expected = " " + std::string(Line(page, line));
    // Only ever pads: the layout test holds lines to 76 characters, which with the leading blank
    // makes 77 of the 78 columns.
    expected.resize(78, ' ');
    EXPECT_EQ(TextAt(v, 2, line + 1, 78), expected)
        << "page " << page << " line " << line;
  }
  EXPECT_EQ(TextAt(v, 2, 23, 78), std::string(78, ' '));
  std::string nav = "   " + label + "    Escape to exit";
  EXPECT_EQ(TextAt(v, 2, 24, static_cast<int>(nav.size())), nav) << page;
  EXPECT_EQ(v.cursorRow, 24);
  // The cursor rests right after the prompt: with "PgDown" the text is 27 long, which gives column
  // 29.
  EXPECT_EQ(v.cursorCol, 2 + static_cast<int>(nav.size()));
}

int Clicks(const HeadlessHost& host) {
  int n = 0;
  for (const ToneRecord& t : host.tones) n += t.hz == 50 && t.lengthMs == 50;
  return n;
}

TEST(BrochureViewerTest, PagesForwardAndBackClickingAtTheEnds) {
  test::TestMachine m;
  m.host.Snapshot("p1")
      .Press("PgUp")
      .Snapshot("still p1")
      .Press("PgDn")
      .Snapshot("p2");
  // Six more steps from page 2 land exactly on page 8, so the PgDn after "p8" is the one that hits
  // the end.
  for (int i = 0; i < 6; ++i) m.host.Press("PgDn");
  m.host.Snapshot("p8")
      .Press("PgDn")
      .Snapshot("still p8")
      .Press("PgUp")
      .Snapshot("p7");
  m.host.Press("Esc");
  ViewBrochure();
  ExpectPage(m.host.SnapshotAt("p1"), 1, "PgDown");
  ExpectPage(m.host.SnapshotAt("still p1"), 1, "PgDown");
  ExpectPage(m.host.SnapshotAt("p2"), 2, "PgUp    PgDown");
  ExpectPage(m.host.SnapshotAt("p8"), 8, "PgUp");
  ExpectPage(m.host.SnapshotAt("still p8"), 8, "PgUp");
  // Pulled back from past the end, one PgUp goes straight to page 7.
  ExpectPage(m.host.SnapshotAt("p7"), 7, "PgUp    PgDown");
  // One click for PgUp on page 1 and one for PgDn on page 8; page turns that succeed add none.
  EXPECT_EQ(Clicks(m.host), 2);
  EXPECT_EQ(TextAt(m.host.SnapshotAt("p1"), 33, 1, 15), " Keyquill Demo ");
  EXPECT_EQ(LastKey, 27);
  EXPECT_EQ(kit::WindowCount(), 0);
  EXPECT_EQ(m.host.RowText(kit::Video(), 12), std::string(80, ' '));
}

TEST(BrochureViewerTest, LettersQAndIPageLikePgDownAndPgUp) {
  test::TestMachine m;
  // q, Q and i go to pages 2, 3 and back to 2, so both letter cases have to page forward for the
  // last snapshots to match.
  m.host.Press("q").Snapshot("q").Press("Q").Press("i").Snapshot("i");
  m.host.Press("x").Press("F1").Snapshot("others").Press("Esc");
  ViewBrochure();
  ExpectPage(m.host.SnapshotAt("q"), 2, "PgUp    PgDown");
  ExpectPage(m.host.SnapshotAt("i"), 2, "PgUp    PgDown");
  ExpectPage(m.host.SnapshotAt("others"), 2, "PgUp    PgDown");
  EXPECT_EQ(Clicks(m.host), 2);  // x and F1
}

}  // namespace
}  // namespace kq
