/*
 * Checks the colour, monochrome and LCD records that SchemeForMode returns against expected values
 * listed here. Each row pairs a lambda that reads one byte of a record with the value wanted in
 * each scheme, and a single loop applies that lambda to all three records. A closing size check
 * ties the number of rows to the record, so a field added there without a row here makes the test
 * fail.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "state/color_scheme_tables.h"

namespace kq {
namespace {

// Every attribute of the three schemes, written out by hand from the
// scheme table rather than taken from the program's copy of it, so that a
// changed value in the program is caught.
struct SchemeRow {
  std::string_view field;
  // A lambda rather than a pointer to member, because nested fields such as MenuColors.frame
  // cannot be reached through one pointer to a member of ColorSchemeRecord.
  std::function<uint8_t(const ColorSchemeRecord&)> value;
  // Filled by position, so the last three numbers of a row must stay in this order:
  // MenuColors.selected is 0x70 in colour, 0x70 in monochrome and 0x0F on the LCD.
  uint8_t colour, monochrome, lcd;
};

TEST(ColorSchemeTablesTest, EveryAttributeOfEveryScheme) {
  using R = const ColorSchemeRecord&;
  const SchemeRow rows[] = {
      {"ScreenBackground", [](R s) { return s.ScreenBackground; }, 1, 0, 15},
      {"ScreenForeground", [](R s) { return s.ScreenForeground; }, 15, 15, 0},
      {"MenuColors.frame", [](R s) { return s.MenuColors.frame; }, 0x1F, 0x0F,
       0x70},
      {"MenuColors.header", [](R s) { return s.MenuColors.header; }, 0x5E, 0x0F,
       0x70},
      {"MenuColors.body", [](R s) { return s.MenuColors.body; }, 0x1F, 0x0F,
       0x70},
      {"MenuColors.selected", [](R s) { return s.MenuColors.selected; }, 0x70,
       0x70, 0x0F},
      {"MenuColors.selectLetter", [](R s) { return s.MenuColors.selectLetter; },
       0x1E, 0x0F, 0x70},
      {"MenuColors.help", [](R s) { return s.MenuColors.help; }, 0x1E, 0x0F,
       0x70},
      {"MenuColors.disabled", [](R s) { return s.MenuColors.disabled; }, 0x17,
       0x07, 0x77},
      {"MenuColors.shadow", [](R s) { return s.MenuColors.shadow; }, 0x00, 0x00,
       0x7F},
      {"MessageColors.text", [](R s) { return s.MessageColors.text; }, 0x1E,
       0x0F, 0x70},
      {"MessageColors.frame", [](R s) { return s.MessageColors.frame; }, 0x1F,
       0x0F, 0x70},
      {"MessageColors.header", [](R s) { return s.MessageColors.header; }, 0x5F,
       0x70, 0x0F},
      {"WindowColors.text", [](R s) { return s.WindowColors.text; }, 0x1E, 0x0F,
       0x70},
      {"WindowColors.frame", [](R s) { return s.WindowColors.frame; }, 0x30,
       0x0F, 0x70},
      {"WindowColors.header", [](R s) { return s.WindowColors.header; }, 0x5F,
       0x70, 0x0F},
      {"EmphasisAttr", [](R s) { return s.EmphasisAttr; }, 0x1E, 0x0F, 0x70},
      {"StatusAttr", [](R s) { return s.StatusAttr; }, 0x70, 0x0F, 0x70},
      {"GaugeAttr", [](R s) { return s.GaugeAttr; }, 0x15, 0x0F, 0x70},
      {"ChartAttr", [](R s) { return s.ChartAttr; }, 0x12, 0x07, 0x78},
      {"ChartFrameAttr", [](R s) { return s.ChartFrameAttr; }, 0x1F, 0x0F,
       0x70},
      {"TitleAttr", [](R s) { return s.TitleAttr; }, 0x5F, 0x70, 0x0F},
  };
  const ColorSchemeRecord& colour = SchemeForMode(kColourMode);
  const ColorSchemeRecord& monochrome = SchemeForMode(kMonochromeMode);
  const ColorSchemeRecord& lcd = SchemeForMode(kLcdMode);
  for (const SchemeRow& row : rows) {
    // EXPECT rather than ASSERT lets one run report each wrong attribute; the int casts make gtest
    // print numbers instead of characters, and the field name tells which row failed.
    EXPECT_EQ(int(row.value(colour)), int(row.colour))
        << "colour " << row.field;
    EXPECT_EQ(int(row.value(monochrome)), int(row.monochrome))
        << "monochrome " << row.field;
    EXPECT_EQ(int(row.value(lcd)), int(row.lcd)) << "LCD " << row.field;
  }
  // Every field of the record is in the table above (22 bytes, no padding).
  EXPECT_EQ(sizeof(ColorSchemeRecord), std::size(rows));
}

}  // namespace
}  // namespace kq
