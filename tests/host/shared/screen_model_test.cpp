// The change list: what a display must do to show the next frame, and a
// display that does just that ends up showing the frame.
#include "host/shared/screen_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace kq {
namespace {

// Columns and rows count from 1 here, and one byte of the text fills one cell. Nothing wraps or
// clips, so a text must end by column 80: "ab" at column 79 fills 79 and 80.
void Write(VideoState& v, int col, int row, const std::string& text,
           uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i)
    v.At(col + static_cast<int>(i), row) =
        Cell{static_cast<uint8_t>(text[i]), attr};
}

// Leaves the characters alone, which is what makes Update report the cells as a recolour rather
// than as text to draw.
void Recolour(VideoState& v, int col, int row, int count, uint8_t attr) {
  for (int c = col; c < col + count; ++c) v.At(c, row).attr = attr;
}

// Each case hands the `before` screen to AssumeShown and the `after` screen to Update, so the
// expected runs are purely the difference between the two.
TEST(ScreenModelTest, ChangedCellsComeAsRunsOfOneAttribute) {
  using Edit = std::function<void(VideoState&)>;
  const struct {
    const char* what;
    Edit before, after;
    // A run reads as column, row, count, attribute, recolour; the last is true when the characters
    // already shown can stay.
    std::vector<CellRun> runs;
  } cases[] = {
      {"nothing changed", [](VideoState&) {}, [](VideoState&) {}, {}},
      {"a letter typed",
       [](VideoState&) {},
       [](VideoState& v) { Write(v, 10, 5, "a", 0x1E); },
       {{10, 5, 1, 0x1E, false}}},
      {"a word in two colours, then a gap, then a letter",
       [](VideoState&) {},
       [](VideoState& v) {
         // Columns 1-2 and column 3 touch but differ in attribute, so they split. Columns 3 and 6
         // share 1F, but the unchanged cells 4 and 5 keep them apart.
         Write(v, 1, 2, "ab", 0x07);
         Write(v, 3, 2, "c", 0x1F);
         Write(v, 6, 2, "d", 0x1F);
       },
       {{1, 2, 2, 0x07, false},
        {3, 2, 1, 0x1F, false},
        {6, 2, 1, 0x1F, false}}},
      {"a highlight bar moved down a row",
       [](VideoState& v) {
         Write(v, 20, 9, "item one", 0x70);
         Write(v, 20, 10, "item two", 0x07);
       },
       [](VideoState& v) {
         Recolour(v, 20, 9, 8, 0x07);
         Recolour(v, 20, 10, 8, 0x70);
       },
       {{20, 9, 8, 0x07, true}, {20, 10, 8, 0x70, true}}},
      {"a recolour, a short unchanged gap on its row, a letter",
       [](VideoState& v) { Write(v, 1, 4, "abcdefgh", 0x07); },
       [](VideoState& v) {
         Recolour(v, 1, 4, 3, 0x70);
         Write(v, 6, 4, "F", 0x70);
       },
       {{1, 4, 3, 0x70, true}, {6, 4, 1, 0x70, false}}},
      {"a letter written and its neighbours recoloured to its colours",
       [](VideoState& v) { Write(v, 1, 7, "abc", 0x07); },
       [](VideoState& v) {
         // All three cells end up in 4E, yet two runs are due: column 1 needs a new character,
         // while columns 2-3 keep "bc" and need colour alone.
         Write(v, 1, 7, "X", 0x4E);
         Recolour(v, 2, 7, 2, 0x4E);
       },
       {{1, 7, 1, 0x4E, false}, {2, 7, 2, 0x4E, true}}},
      {"a run at the end of a row stops there",
       [](VideoState&) {},
       [](VideoState& v) {
         // Column 80 of row 3 and column 1 of row 4 both change to 07 text, but a run belongs to a
         // single row.
         Write(v, 79, 3, "ab", 0x07);
         Write(v, 1, 4, "c", 0x07);
       },
       {{79, 3, 2, 0x07, false}, {1, 4, 1, 0x07, false}}},
  };
  for (const auto& c : cases) {
    VideoState v;
    c.before(v);
    ScreenModel model;
    model.AssumeShown(v);
    c.after(v);
    EXPECT_EQ(model.Update(v, ScrollWays()).runs, c.runs) << c.what;
  }
}

TEST(ScreenModelTest, WhatTheDisplayIsKnownToShow) {
  VideoState v;
  Write(v, 1, 1, "title", 0x1F);
  // Columns 6 to 80 (75 cells) join the title's 1F, so that row 1 has one attribute throughout and
  // comes as a single run of 80.
  Recolour(v, 6, 1, 75, 0x1F);  // blanks in another colour to the end
  ScreenModel model;
  // Nothing known: every cell, one run per row here, none a recolour.
  const ChangeList& first = model.Update(v, ScrollWays());
  ASSERT_EQ(first.runs.size(), 25u);
  EXPECT_EQ(first.runs[0], (CellRun{1, 1, 80, 0x1F, false}));
  EXPECT_EQ(first.runs[1], (CellRun{1, 2, 80, 0x07, false}));
  // Update takes the frame it was given as shown from then on, so the same frame again needs
  // nothing.
  EXPECT_TRUE(model.Update(v, ScrollWays()).runs.empty());

  // Cleared: the blanks stand for themselves whatever their colours, the
  // title is drawn again.
  model.AssumeClearedTo(v);
  EXPECT_EQ(model.Update(v, ScrollWays()).runs,
            std::vector<CellRun>({{1, 1, 5, 0x1F, false}}));

  model.Forget();
  EXPECT_EQ(model.Update(v, ScrollWays()).runs.size(), 25u);
}

// Rows 3-22 of an area in 1F, each with its number; moved up a row, a new
// row 22 comes in: "x" and blanks in 70 to column 30, blanks in 1F after.
VideoState Area(bool moved) {
  VideoState v;
  for (int row = 3; row <= 22; ++row) {
    Recolour(v, 1, row, 80, 0x1F);
    // `moved` counts as 0 or 1: row 3 reads "row3" before and "row4" after, which is what row 4
    // held.
    Write(v, 1, row, "row" + std::to_string(row + moved), 0x1F);
  }
  if (moved) {
    // Wipes the "row23" the loop has just put here, before the new row's own contents go in.
    for (int col = 1; col <= 80; ++col) v.At(col, 22) = Cell{' ', 0x1F};
    Recolour(v, 1, 22, 30, 0x70);
    Write(v, 1, 22, "x", 0x70);
  }
  return v;
}

// A move's rows count from 0 and a run's from 1: the area's rows 3-22 are 2-21 in the move. Row 22
// is the uncovered one. Kept, it still holds "row22" in 1F, so columns 1-5 need characters and
// 6-30 colour alone. Blanked in 1F, it needs the "x" and a recolour of 2-30. Unknown, it needs all
// 80 cells, split where the colour changes.
TEST(ScreenModelTest, ABandMovedIsOneMoveAndWhatTheUncoveredRowLacks) {
  const struct {
    const char* what;
    ScrollWays ways;
    RowMove move;
    std::vector<CellRun> runs;
  } cases[] = {
      {"kept: what differs from the row it held",
       {true, true, Uncovered::Kept},
       {2, 21, 1},
       {{1, 22, 5, 0x70, false}, {6, 22, 25, 0x70, true}}},
      {"blank in the colours of most of its blanks",
       {true, true, Uncovered::Blank},
       {2, 21, 1},
       {{1, 22, 1, 0x70, false}, {2, 22, 29, 0x70, true}}},
      {"unknown: all of it drawn",
       {true, false, Uncovered::Unknown},
       {2, 21, 1},
       {{1, 22, 30, 0x70, false}, {31, 22, 50, 0x1F, false}}},
      {"a display that can only scroll down: no move", {false, true}, {}, {}},
  };
  for (const auto& c : cases) {
    ScreenModel model;
    model.AssumeShown(Area(false));
    const VideoState moved = Area(true);
    const ChangeList& changes = model.Update(moved, c.ways);
    EXPECT_EQ(changes.move.top, c.move.top) << c.what;
    EXPECT_EQ(changes.move.bottom, c.move.bottom) << c.what;
    EXPECT_EQ(changes.move.shift, c.move.shift) << c.what;
    if (c.move.shift == 0) {
      // Every row of the area has changes of its own.
      std::vector<int> rows;
      // Comparing with the last row alone is enough because the runs come row by row.
      for (const CellRun& run : changes.runs)
        if (rows.empty() || rows.back() != run.row) rows.push_back(run.row);
      EXPECT_EQ(rows.size(), 20u) << c.what;
      continue;
    }
    EXPECT_EQ(changes.runs, c.runs) << c.what;
    if (c.ways.uncovered == Uncovered::Blank) {
      // The new row has 50 blanks in 1F against 29 in 70, so 1F leaves fewer to recolour.
      EXPECT_EQ(changes.fillAttr, 0x1F);
    }
  }
}

// One model goes through all the steps, so their order matters. Hiding reports no shape change,
// and the shape last shown is remembered meanwhile: Block after Underline and Hidden is a new
// shape, Block after Block and Hidden is not.
TEST(ScreenModelTest, TheCursorsVisibilityAndShapeAreToldWhenTheyChange) {
  const struct {
    CursorShape shape;
    bool visibilityChanged, shapeChanged;
  } steps[] = {
      {CursorShape::Underline, true, true},  // nothing known yet
      {CursorShape::Underline, false, false},
      {CursorShape::Hidden, true, false},
      {CursorShape::Block, true, true},
      {CursorShape::Hidden, true, false},
      {CursorShape::Block, true, false},  // shown again as it was
      {CursorShape::HalfBlock, false, true},
  };
  ScreenModel model;
  VideoState v;
  int step = 0;
  for (const auto& s : steps) {
    v.cursorShape = s.shape;
    // The column moves at each step, to see that the position is told even when both flags are
    // false.
    v.cursorCol = 1 + step;
    const ChangeList& changes = model.Update(v, ScrollWays());
    EXPECT_EQ(changes.visibilityChanged, s.visibilityChanged) << step;
    EXPECT_EQ(changes.shapeChanged, s.shapeChanged) << step;
    EXPECT_EQ(changes.cursorCol, 1 + step);
    ++step;
  }
}

// A display that does what the list says and nothing else: rows moved, the
// uncovered ones as the display leaves them, cells recoloured keep their
// characters. What it shows must be the frame, every time.
TEST(ScreenModelTest, ADisplayFollowingTheListShowsEveryFrame) {
  for (Uncovered uncovered :
       {Uncovered::Kept, Uncovered::Blank, Uncovered::Unknown}) {
    // Seeded afresh for each kind of uncovered row, so all three go through the same frames.
    std::mt19937 rng(11);
    auto pick = [&rng](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    const uint8_t chars[] = {' ', 'a', 'b', 0xCD};
    const uint8_t attrs[] = {0x07, 0x1F, 0x70};
    const ScrollWays ways{true, true, uncovered};
    ScreenModel model;
    ScreenCells display;
    // Neither '?' nor 42 occurs in the frames, so a cell the list fails to draw can't match by
    // chance.
    for (auto& row : display) row.fill(Cell{'?', 0x42});  // not known
    VideoState v;
    for (int frame = 0; frame < 300; ++frame) {
      if (pick(0, 2) == 0) {  // a band moves
        // A band has at least three rows and shifts by at most two, so at least one row really
        // moves. A positive shift moves rows up.
        const int top = pick(0, kScreenRows - 3);
        const int bottom = pick(top + 2, kScreenRows - 1);
        const int shift = pick(1, 2) * (pick(0, 1) ? 1 : -1);
        const auto old = v.cells;
        for (int row = top; row <= bottom; ++row)
          if (row + shift >= top && row + shift <= bottom)
            v.cells[row] = old[row + shift];
      }
      for (int n = pick(0, 5); n > 0; --n) {  // runs written or recoloured
        // Here columns count from 0; starting at 70 at most and running 10 at most, a run ends
        // within the 80 cells.
        const int row = pick(0, kScreenRows - 1), col = pick(0, 70);
        const bool recolour = pick(0, 1) == 1;
        const uint8_t attr = attrs[pick(0, 2)];
        const int end = col + pick(1, 10);
        for (int c = col; c < end; ++c) {
          if (!recolour) v.cells[row][c].ch = chars[pick(0, 3)];
          v.cells[row][c].attr = attr;
        }
      }
      // Both sides must change together: with the display alone disturbed, the model would still
      // count its cells as shown and leave them out.
      if (frame == 150) {  // the display disturbed
        model.Forget();
        for (auto& row : display) row.fill(Cell{'?', 0x42});
      }

      const ChangeList& list = model.Update(v, ways);
      // The move has to be carried out before the runs, which describe what is still wrong after
      // it.
      if (const RowMove& m = list.move; m.shift != 0) {
        const auto old = display;
        for (int row = m.top; row <= m.bottom; ++row)
          if (row + m.shift >= m.top && row + m.shift <= m.bottom)
            display[row] = old[row + m.shift];
        for (int row = m.FirstUncovered(); row < m.FirstUncovered() + m.Rows();
             ++row)
          if (uncovered != Uncovered::Kept)
            display[row].fill(uncovered == Uncovered::Blank
                                  ? Cell{' ', list.fillAttr}
                                  : Cell{'?', 0x42});
      }
      for (const CellRun& run : list.runs)
        for (int col = run.col; col < run.col + run.count; ++col) {
          Cell& cell = display[run.row - 1][col - 1];
          ASSERT_EQ(v.At(col, run.row).attr, run.attr);
          // A recolour keeps the display's own character, not the frame's, so a run wrongly marked
          // as one leaves a wrong character for the comparison below to catch.
          cell = run.recolour ? Cell{cell.ch, run.attr} : v.At(col, run.row);
        }
      // The whole screen is compared, so a change missing from the list fails as surely as a wrong
      // one.
      ASSERT_EQ(display, v.cells)
          << "frame " << frame << ", uncovered " << static_cast<int>(uncovered);
    }
  }
}

}  // namespace
}  // namespace kq
