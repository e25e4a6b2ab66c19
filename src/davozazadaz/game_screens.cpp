#include "davozazadaz/game_screens.h"

#include <string>
#include <string_view>

#include "kit/crt.h"
#include "kit/key_codes.h"
#include "screen/keyboard_utils.h"
#include "screen/sound_cues.h"
#include "screen/speech_line.h"
#include "screen/windows_boxes.h"
#include "state/color_scheme_tables.h"
#include "state/presentation.h"
#include "state/student.h"

namespace kq {

const int kPianoNotes[7] = {262, 294, 330, 349, 392, 440, 494};

namespace {

const CharSet kEnterOnly = Chars({kEnter});
const CharSet kNoExceptions{};

// The framed window of the high-five table and the time-up screen.
constexpr int kLeft = 7, kTop = 6, kRight = 72, kBottom = 20;
constexpr int kHeaderField = 65;
constexpr int kNameField = 47;
constexpr int kRowWidth = 62;
constexpr int kLineCut = 76;

constexpr std::string_view kHighFiveRows[5] = {" ASDF     100", " NUMBERS   90",
                                               " B&P       80", " Z&COMMA   70",
                                               " QUOTES    60"};
constexpr std::string_view kPlayAgain =
    " Press Enter to play this game again or Escape to exit. ";
constexpr std::string_view kSpokenPlayAgain =
    "Press Enter to play this game again or Escape to exit";

// The congratulations keyboard: key k covers columns 10k - 7 to 10k + 1.
constexpr int kKeys = 7;
constexpr int kKeyTop = 14, kKeyBottom = 23;
constexpr int kFlashes = 8, kFlashMs = 80;
constexpr int kSoundingFlashes = 3;  // the note sounds over the first three
constexpr int kPassPauseMs = 300;
constexpr int kTwinkleMs = 10;

// Switch keys waiting in the keyboard are taken and acted on, so that they
// never stop a show; true when another key is waiting.
bool OtherKeyWaiting() {
  while (KeyWaiting()) {
    const auto ch = static_cast<uint8_t>(kit::Keyboard().Peek() & 0xFF);
    if (!IsSwitchKey(ch)) return true;
    kit::Keyboard().Pop();
    ApplySwitchKey(ch);
  }
  return false;
}

uint8_t SolidAttr() { return static_cast<uint8_t>((2 + kit::Random(6)) * 17); }

// Three pairs of frame cells light up: one on each side edge, one on the
// bottom edge at an odd column. Colour mode only; attributes only.
void TwinkleFrame() {
  if (DisplayMode != kColourMode || CurrentPresentation().stillScreens) return;
  kit::ChangeAttribute(2, kLeft, kTop + kit::Random(15), SolidAttr());
  kit::ChangeAttribute(2, kRight - 1, kTop + kit::Random(15), SolidAttr());
  const int x = (6 + kit::Random(66)) | 1;
  kit::ChangeAttribute(2, x, kBottom, SolidAttr());
}

// Between two twinkles; on a still screen, until a key comes.
void TwinklePause() {
  if (CurrentPresentation().stillScreens)
    kit::WaitForKeyUntil(-1);
  else
    kit::Delay(kTwinkleMs);
}

void ClearArea(int x1, int y1, int x2, int y2, int background) {
  kit::SetTextArea(x1, y1, x2, y2);
  kit::SetTextBackground(background);
  kit::ClrScr();
}

void ClearKey(int k, int bottom, int background) {
  ClearArea(10 * k - 7, kKeyTop, 10 * k + 1, bottom, background);
}

// Whole screen, normal colours, cleared.
void ResetScreen() {
  kit::SetTextArea(1, 1, kScreenCols, kScreenRows);
  kit::SetTextBackground(ColorScheme.ScreenBackground);
  kit::SetTextColor(ColorScheme.ScreenForeground);
  kit::ClrScr();
}

std::string Cut(std::string text) {
  if (text.size() > kLineCut) text.resize(kLineCut);
  return text;
}

void WriteCentred(const std::string& text, int row) {
  kit::FastWrite(text, (kScreenCols - static_cast<int>(text.size())) / 2, row,
                 ColorScheme.StatusAttr);
}

// One pass of the congratulations show: the keys drawn, one struck, the
// banner in the struck key's colour.
void PianoPass() {
  for (int k = 1; k <= kKeys; ++k) ClearKey(k, kKeyBottom - 1, 15);
  int k = 0;
  while (k == 0) k = kit::Random(8);
  for (int flash = 0; flash < kFlashes; ++flash) {
    ClearKey(k, kKeyBottom, kit::Random(8));
    if (flash < kSoundingFlashes)
      Tone(static_cast<uint16_t>(kPianoNotes[k - 1]), kFlashMs);
    else
      kit::Delay(kFlashMs);
  }
  ClearKey(k, kKeyBottom, 0);
  ClearArea(3, 2, 75, 12, k);
  WriteCentred(Cut(" Congratulations " + StudentName + "! "), 5);
  kit::FastWrite(kPlayAgain, 12, 7, ColorScheme.StatusAttr);
  kit::Delay(kPassPauseMs);
}

}  // namespace

void ShowHighFive() {
  LastKey = 0;
  // Still, the title is said before the window shows it in its header, so
  // that a screen reader says it once, as the title, and then reads the
  // window.
  const bool sayFirst = CurrentPresentation().stillScreens;
  const auto sayTitle = [] {
    Say("Davoz Azadaz High Five", false, false, kNoExceptions);
  };
  if (sayFirst) sayTitle();
  OpenFramedWindow(kLeft, kTop, kRight, kBottom,
                   CenterInField("DAVOZ AZADAZ HIGH FIVE", kHeaderField));
  if (!sayFirst) sayTitle();
  for (std::string_view row : kHighFiveRows) {
    std::string name = StudentName + " ";
    if (name.size() < kNameField) name.resize(kNameField, '.');
    kit::Write("\r\n");
    kit::Write("  " + name + std::string(row));
    kit::WriteLn();
  }
  kit::Write("\r\n");
  kit::Write(
      CenterInField("Press Enter to continue or Escape to exit.", kRowWidth));
  kit::WriteLn();
  for (;;) {
    TwinkleFrame();
    TwinklePause();
    if (!OtherKeyWaiting()) continue;
    WaitKey();
    if (LastKey == kEnter || LastKey == kEscape) break;
  }
  CloseTopWindow();
}

void ShowCongratulations() {
  Say("Congratulations " + StudentName + " " + std::string(kSpokenPlayAgain),
      false, false, kNoExceptions);
  for (int k = 1; k <= kKeys; ++k) ClearKey(k, kKeyBottom, 0);
  // Still, one pass of the show, which then stays as it ends.
  PianoPass();
  while (!OtherKeyWaiting())
    if (CurrentPresentation().stillScreens)
      kit::WaitForKeyUntil(-1);
    else
      PianoPass();
  WaitKeyIn(kEnterOnly);
  ResetScreen();
}

void ShowTimeUp() {
  OpenFramedWindow(kLeft, kTop, kRight, kBottom,
                   CenterInField("DAVOZ AZADAZ", kHeaderField));
  Say("Sorry " + StudentName + " Your time is up " +
          std::string(kSpokenPlayAgain),
      false, false, kNoExceptions);
  WriteCentred(Cut(" Sorry " + StudentName + "! Your time is up."), 10);
  kit::FastWrite(kPlayAgain, 12, 12, ColorScheme.StatusAttr);
  while (!OtherKeyWaiting()) {
    TwinkleFrame();
    TwinklePause();
  }
  WaitKeyIn(kEnterOnly);
  CloseTopWindow();
  ResetScreen();
}

}  // namespace kq
