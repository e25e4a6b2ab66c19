/*
 * Checks windows, message boxes, frames and banners by reading back cells of the text screen.
 * Opening a window saves what lies under it and closing puts it back, so several tests fill the
 * screen, copy the video state and compare the cells at the end. Message boxes belong to that
 * stack of windows, while ShowBanner adds none and leaves nothing to close. When a window cannot
 * be opened, an error screen waits for a key and ProgramEnd is thrown, which the last tests catch.
 */
#include "screen/windows_boxes.h"

#include <gtest/gtest.h>

#include "kit/crt.h"
#include "kit/windows.h"
#include "screen/keyboard_utils.h"
#include "screen/speech_line.h"
#include "state/color_scheme_tables.h"
#include "support/test_machine.h"

namespace kq {
namespace {

using test::TextAt;

// A screen whose every cell tells where it is, so a wrong restore shows.
void FillScreen(uint8_t attr) {
  // The letter moves on by one with each column or row, so cell (1, 1) holds C and the cells right
  // of it and below it hold D. No cell holds a space, so a blank found later was written by the
  // code under test.
  for (int row = 1; row <= kScreenRows; ++row)
    for (int col = 1; col <= kScreenCols; ++col)
      kit::Video().At(col, row) =
          Cell{static_cast<uint8_t>('A' + (col + row) % 26), attr};
}

std::string Bytes(std::initializer_list<uint8_t> codes) {
  std::string s;
  for (uint8_t c : codes) s += static_cast<char>(c);
  return s;
}

TEST(CenterInField, Table) {
  struct Case {
    const char* text;
    int field;
    const char* out;
  };
  // An odd spare cell goes to the right: "ab" in 5 has 3 spare, 1 before and 2 after. Text longer
  // than the field comes back whole, not cut.
  const Case cases[] = {{"ab", 6, "  ab  "},
                        {"ab", 5, " ab  "},
                        {"", 3, "   "},
                        {"abc", 3, "abc"},
                        {"abcd", 2, "abcd"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CenterInField(c.text, c.field), c.out);
  }
}

TEST(WriteWithCursor, RelativeFormWritesAtTheAreaCellAndColours) {
  test::TestMachine machine;
  kit::SetTextArea(11, 6, 50, 10);
  kit::SetTextAttr(0x07);
  // Positions count from 1 within the area: column 11 + 3 - 1 = 13 and row 6 + 2 - 1 = 7. This
  // call takes the row first, while the cell lookups below take the column first.
  WriteWithCursor("abc", 2, 3, 0x4F);  // row 2, column 3 of the area
  EXPECT_EQ(TextAt(kit::Video(), 13, 7, 3), "abc");
  for (int col = 13; col <= 15; ++col)
    EXPECT_EQ(kit::Video().At(col, 7).attr, 0x4F);
  EXPECT_EQ(kit::Video().At(16, 7).attr, 0x07);
  EXPECT_EQ(kit::Video().cursorCol, 16);
  EXPECT_EQ(kit::Video().cursorRow, 7);
  ASSERT_EQ(machine.host.heard.size(), 1u);
  EXPECT_EQ(machine.host.heard[0].col, 13);
  EXPECT_EQ(machine.host.heard[0].row, 7);
  EXPECT_EQ(machine.host.heard[0].text, "abc");
}

TEST(WriteWithCursor, AbsoluteForm) {
  test::TestMachine machine;
  WriteWithCursorAbs("xy", 7, 13, 0x2E);  // row 7, column 13
  EXPECT_EQ(TextAt(kit::Video(), 13, 7, 2), "xy");
  EXPECT_EQ(kit::Video().At(14, 7).attr, 0x2E);
  EXPECT_EQ(kit::Video().cursorCol, 15);
}

TEST(MessageBox, WorkedExampleGeometry) {
  test::TestMachine machine;
  // KeepOpen returns without waiting for a key and leaves the window for the caller to close. X1
  // is (76 - 24) / 2 = 26 and X2 is 26 + 24 + 4 = 54.
  MessageBox("Press Enter to continue.", "", KeepOpen);  // W = 24
  const VideoState& v = kit::Video();
  const BoxColorSet& c = ColorScheme.MessageColors;
  EXPECT_EQ(kit::WindowCount(), 1);
  EXPECT_EQ(v.At(26, 1).ch, 0xD5);  // X1 = 26
  EXPECT_EQ(v.At(54, 5).ch, 0xBE);  // X2 = 54
  EXPECT_EQ(v.At(26, 1).attr, c.frame);
  EXPECT_EQ(v.At(25, 1).ch, ' ');
  EXPECT_EQ(TextAt(v, 33, 1, 15), ProductTitle);  // 26 + (29 - 15) div 2
  EXPECT_EQ(v.At(33, 1).attr, c.header);
  EXPECT_EQ(TextAt(v, 27, 3, 26), " Press Enter to continue. ");
  EXPECT_EQ(v.At(28, 3).ch, 'P');
  EXPECT_EQ(v.At(28, 3).attr, c.text);
  EXPECT_EQ(TextAt(v, 27, 2, 27), std::string(27, ' '));
  // The field is W + 2 = 26 wide and starts at 27, just inside the frame, so its last cell is 52.
  EXPECT_EQ(v.cursorCol, 53);  // after the padded field
  EXPECT_EQ(v.cursorRow, 3);
  ASSERT_EQ(machine.host.heard.size(), 1u);  // the line is read out
  EXPECT_EQ(machine.host.heard[0].text, " Press Enter to continue. ");
  CloseTopWindow();
  EXPECT_EQ(kit::WindowCount(), 0);
}

TEST(MessageBox, TwoLinesAndTheWidthRule) {
  struct Case {
    const char* line1;
    const char* line2;
    int w;
    const char* field1;  // Line1 centred in W + 2
    const char* field2;  // Line2 centred in W + 1
  };
  const Case cases[] = {
      // Line2 longer: W is its length + 2.
      {"Lesson one", "Press a key", 13, "  Lesson one   ", " Press a key  "},
      // Line1 longer: W is its length.
      {"abcdefghij", "abc", 10, " abcdefghij ", "    abc    "},
      // Equal lengths count as Line2 longer.
      {"abcdefghij", "0123456789", 12, "  abcdefghij  ", " 0123456789  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line1);
    test::TestMachine machine;
    MessageBox(c.line1, c.line2, KeepOpen);
    const VideoState& v = kit::Video();
    // Whole division drops the half: for W = 13, 63 / 2 gives 31, and the right edge is 31 + 13 +
    // 4 = 48. That leaves W + 3 = 16 cells inside the frame, one more than the first field and two
    // more than the second, hence the spaces added below.
    const int x1 = (76 - c.w) / 2;
    EXPECT_EQ(v.At(x1, 1).ch, 0xD5);
    EXPECT_EQ(v.At(x1 + c.w + 4, 5).ch, 0xBE);
    EXPECT_EQ(v.At(x1 - 1, 1).ch, ' ');
    EXPECT_EQ(TextAt(v, x1 + 1, 2, c.w + 3), std::string(c.field1) + ' ');
    EXPECT_EQ(TextAt(v, x1 + 1, 3, c.w + 3), std::string(c.w + 3, ' '));
    EXPECT_EQ(TextAt(v, x1 + 1, 4, c.w + 3), std::string(c.field2) + "  ");
    EXPECT_EQ(v.cursorCol, x1 + 1 + c.w + 1);
    EXPECT_EQ(v.cursorRow, 4);
  }
}

TEST(MessageBox, OnlyLine2IsShownInTheMiddle) {
  test::TestMachine machine;
  MessageBox("", "Hello", KeepOpen);  // W = 7, X1 = 34
  EXPECT_EQ(kit::Video().At(34, 1).ch, 0xD5);
  // A lone second line is centred in W + 2 = 9 cells, two spaces on each side, not in the W + 1 it
  // gets below a first line.
  EXPECT_EQ(TextAt(kit::Video(), 35, 3, 9), "  Hello  ");
}

TEST(MessageBox, BothLinesEmptyShowsNothingAndDoesNotWait) {
  test::TestMachine machine;
  MessageBox("", "", Chars({13}));  // a wait would exhaust the script
  EXPECT_EQ(kit::WindowCount(), 0);
  EXPECT_TRUE(machine.host.heard.empty());
}

TEST(MessageBox, YesNoAcceptsSmallLettersAndClicksOthers) {
  test::TestMachine machine;
  FillScreen(0x17);
  kit::GotoXY(7, 12);
  kit::SetCursorShape(CursorShape::Block);
  const VideoState before = kit::Video();
  // x and Enter are not in the set, so each gives a click and the wait goes on; y matches as Y,
  // and the capital is what LastKey holds.
  machine.host.Press("x").Press("Enter").Press("y");
  MessageBox("Try again?", "Y or N", Chars("YN"));
  EXPECT_EQ(LastKey, 'Y');
  EXPECT_FALSE(ExtendedFlag);
  ASSERT_EQ(machine.host.tones.size(), 2u);
  for (const ToneRecord& t : machine.host.tones) {
    EXPECT_EQ(t.hz, 50u);
    EXPECT_EQ(t.lengthMs, 50);
  }
  // Rows 1-5, the cursor and its shape are back as they were.
  EXPECT_EQ(kit::Video().cells, before.cells);
  EXPECT_EQ(kit::Video().cursorCol, before.cursorCol);
  EXPECT_EQ(kit::Video().cursorRow, before.cursorRow);
  EXPECT_EQ(kit::Video().cursorShape, CursorShape::Block);
  EXPECT_EQ(kit::WindowCount(), 0);
}

TEST(MessageBox, EscapeAlwaysEndsTheWait) {
  test::TestMachine machine;
  machine.host.Press("Esc");
  // The set holds code 13 alone, yet Escape, code 27, ends the wait without a click.
  MessageBox("Press Enter to continue.", "", Chars({13}));
  EXPECT_EQ(LastKey, 27);
  EXPECT_TRUE(machine.host.tones.empty());
}

TEST(StackedWindows, FramedAndPlainWindowsUseTheirColoursAndRestore) {
  test::TestMachine machine;
  FillScreen(0x07);
  const VideoState before = kit::Video();
  OpenFramedWindow(10, 5, 30, 9, " Panel ");
  const BoxColorSet& c = ColorScheme.WindowColors;
  EXPECT_EQ(kit::Video().At(10, 5).attr, c.frame);
  EXPECT_EQ(kit::Video().At(11, 6).attr, c.text);
  EXPECT_EQ(kit::Video().At(11, 6).ch, ' ');
  // The frame takes the window's outer cells, so the text area starts one column in.
  EXPECT_EQ(kit::CurrentTextArea().x1, 11);
  OpenPlainWindow(40, 10, 50, 12, 0x4E);
  EXPECT_EQ(kit::Video().At(40, 10).attr, 0x4E);
  EXPECT_EQ(kit::TextAttr(), 0x4E);
  CloseTopWindow();
  CloseTopWindow();
  CloseTopWindow();  // nothing left: does nothing
  EXPECT_EQ(kit::Video().cells, before.cells);
}

TEST(StackedWindows, CloseAllWindowsRestoresEverything) {
  test::TestMachine machine;
  FillScreen(0x07);
  const VideoState before = kit::Video();
  OpenPlainWindow(1, 1, 80, 25, 0x1F);
  OpenFramedWindow(5, 5, 20, 10, "");
  MessageBox("Hi", "", KeepOpen);
  // Both later windows cover cells of the full-screen one, so the first screen comes back only
  // when the whole stack is undone.
  CloseAllWindows();
  EXPECT_EQ(kit::WindowCount(), 0);
  EXPECT_EQ(kit::Video().cells, before.cells);
}

TEST(DrawBoxFrame, JoinedFrameAroundTheInteriorKeepsAttributes) {
  test::TestMachine machine;
  FillScreen(0x47);
  // The corners given are those of the interior: columns 10 to 14 and rows 5 to 6 put the frame on
  // columns 9 and 15 and rows 4 and 7. The interior is blanked, but its colours stay.
  DrawBoxFrame(10, 5, 14, 6, JoinedBoxFrame);
  const VideoState& v = kit::Video();
  EXPECT_EQ(TextAt(v, 9, 4, 7),
            Bytes({0xC7, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xB6}));
  EXPECT_EQ(TextAt(v, 9, 5, 7), Bytes({0xBA, ' ', ' ', ' ', ' ', ' ', 0xBA}));
  EXPECT_EQ(TextAt(v, 9, 6, 7), Bytes({0xBA, ' ', ' ', ' ', ' ', ' ', 0xBA}));
  EXPECT_EQ(TextAt(v, 9, 7, 7),
            Bytes({0xC8, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xBC}));
  EXPECT_NE(v.At(8, 5).ch, ' ');  // nothing outside touched
  EXPECT_NE(v.At(16, 5).ch, ' ');
  for (int row = 4; row <= 7; ++row)
    for (int col = 9; col <= 15; ++col) EXPECT_EQ(v.At(col, row).attr, 0x47);
}

TEST(ColorBox, ColoursTheInteriorAndItsBorderOnly) {
  test::TestMachine machine;
  FillScreen(0x07);
  const VideoState before = kit::Video();
  ColorBox(10, 5, 14, 6, 0x2A);
  const VideoState& v = kit::Video();
  // The loops look one cell beyond the border on each side, so colour that spilled out would show.
  for (int row = 3; row <= 8; ++row)
    for (int col = 8; col <= 16; ++col) {
      const bool inside = row >= 4 && row <= 7 && col >= 9 && col <= 15;
      EXPECT_EQ(v.At(col, row).attr, inside ? 0x2A : 0x07) << col << "," << row;
      EXPECT_EQ(v.At(col, row).ch, before.At(col, row).ch);
    }
}

TEST(ShowBanner, FrameTextColoursAndTitle) {
  test::TestMachine machine;
  FillScreen(0x47);
  // X1 is (76 - 15) / 2 = 30 and X2 is 30 + 15 + 4 = 49. The frame lies outside these, on 29 and
  // 50, whereas a message box has its frame on X1 and X2 themselves.
  ShowBanner("Keyboard Drills", "");  // W = 15, X1 = 30, X2 = 49
  const VideoState& v = kit::Video();
  const uint8_t text = ColorScheme.MessageColors.text;
  EXPECT_EQ(v.At(29, 1).ch, 0xC9);
  EXPECT_EQ(v.At(50, 1).ch, 0xBB);
  EXPECT_EQ(v.At(29, 5).ch, 0xC8);
  EXPECT_EQ(v.At(50, 5).ch, 0xBC);
  EXPECT_EQ(v.At(29, 3).ch, 0xBA);
  EXPECT_EQ(v.At(30, 5).ch, 0xCD);
  // The frame keeps the colours it found; columns X1..X2 of rows 2-4 change.
  EXPECT_EQ(v.At(29, 1).attr, 0x47);
  EXPECT_EQ(v.At(29, 3).attr, 0x47);
  EXPECT_EQ(v.At(50, 3).attr, 0x47);
  EXPECT_EQ(v.At(40, 5).attr, 0x47);
  for (int row = 2; row <= 4; ++row) {
    EXPECT_EQ(v.At(30, row).attr, text);
    EXPECT_EQ(v.At(49, row).attr, text);
  }
  EXPECT_EQ(TextAt(v, 30, 3, 17), " Keyboard Drills ");
  EXPECT_EQ(TextAt(v, 30, 2, 20), std::string(20, ' '));
  // The title over the top edge, at column 32.
  EXPECT_EQ(TextAt(v, 32, 1, 15), ProductTitle);
  EXPECT_EQ(v.At(32, 1).attr, ColorScheme.TitleAttr);
  EXPECT_EQ(v.At(31, 1).ch, 0xCD);
  EXPECT_EQ(kit::WindowCount(), 0);
  EXPECT_EQ(machine.host.heard.size(), 1u);
}

TEST(ShowBanner, TwoLines) {
  test::TestMachine machine;
  ShowBanner("Davoz Azadaz", "Ready?");  // W = 12, X1 = 32
  EXPECT_EQ(TextAt(kit::Video(), 32, 2, 14), " Davoz Azadaz ");
  // The second field is 12 + 1 = 13 wide; six characters leave 7 spare cells, 3 before and 4
  // after.
  EXPECT_EQ(TextAt(kit::Video(), 32, 4, 13), "   Ready?    ");
}

// The error screen, the bell, one key, then the end with exit code 2.
TEST(FatalWindowError, AWindowThatCannotBeShownEndsTheProgram) {
  test::TestMachine machine;
  FillScreen(0x07);
  const VideoState before = kit::Video();
  OpenPlainWindow(1, 1, 80, 25, 0x1F);
  // One window is already open, so a limit of 1 makes the next one fail.
  kit::SetWindowStackLimit(1);
  machine.host.Snapshot("error", 50).Press("a");
  try {
    OpenFramedWindow(10, 5, 30, 9, "");
    FAIL() << "returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 2);
  }
  EXPECT_EQ(kit::WindowCount(), 0);
  EXPECT_EQ(machine.host.bells.size(), 1u);
  const VideoState& shown = machine.host.SnapshotAt("error");
  EXPECT_EQ(TextAt(shown, 32, 10, 16), " Error window ! ");
  EXPECT_EQ(shown.At(32, 10).attr, 0xCE);
  // The covered screen was restored, then the whole area cleared.
  EXPECT_EQ(TextAt(shown, 1, 1, 5), "     ");
  // The colour is that of the filled screen, not the window's 0x1F, which shows that the window
  // was closed before the area was cleared.
  EXPECT_EQ(shown.At(1, 1).attr, before.At(1, 1).attr);
  EXPECT_EQ(HeadlessHost::RowText(kit::Video(), 10), std::string(80, ' '));
  EXPECT_EQ(kit::Video().cursorShape, CursorShape::Underline);
  EXPECT_TRUE(machine.host.ScriptDone());  // the key was read
}

TEST(FatalWindowError, MessageBoxAndSpeechLineFailTheSameWay) {
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which);
    test::TestMachine machine;
    kit::SetWindowStackLimit(0);
    machine.host.Press("Enter");
    try {
      if (which == 0)
        MessageBox("Hi", "", KeepOpen);
      else
        Say("hello", false, false, CharSet{});
      FAIL() << "returned";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exitCode, 2);
    }
    // A speech window that could not be opened must not leave the speech line marked as open.
    EXPECT_FALSE(kit::SpeechLineOpen());
    EXPECT_EQ(machine.host.bells.size(), 1u);
  }
}

}  // namespace
}  // namespace kq
