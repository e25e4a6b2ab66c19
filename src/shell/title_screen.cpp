// The rising title screen with its twinkling stars.
#include <cctype>
#include <string>

#include "kit/crt.h"
#include "kit/key_codes.h"
#include "screen/keyboard_utils.h"
#include "screen/speech_line.h"
#include "screen/windows_boxes.h"
#include "shell/color_scheme_choice.h"
#include "shell/program.h"
#include "shell/title_art.h"
#include "shell/title_screen.h"
#include "state/presentation.h"

namespace kq {
namespace {

constexpr std::string_view kNoticeLine = "Copyright 1994-1996";
constexpr std::string_view kMakerLine = "Vellander";
constexpr std::string_view kRightsLine = "All Rights Reserved";
constexpr std::string_view kCreditLine =
    "Programmed by Ruth Anselm and Joel Varga";
constexpr std::string_view kPromptLine =
    "Press Enter to continue or Escape to exit.";
constexpr std::string_view kSpokenPrompt =
    "Press Enter to continue or Escape to exit";

// Top row of the art, counted down from 24 to 2 in 23 frames. At the last one the prompt, 22 rows
// further down, stands on row 24.
constexpr int kFirstTop = 24;
constexpr int kLastTop = 2;
constexpr int kFrameMs = 20;
constexpr int kTwinkleStepMs = 100;
constexpr int kFadeSteps = 50;
constexpr int kTextField = 79;

constexpr uint8_t kSmallDot = 249;
constexpr uint8_t kBlink = 0x80;
// Begins and ends with the small dot, so a finished flare leaves the character that Twinkle
// accepts as a free cell and Fade looks for.
constexpr uint8_t kTwinkle[] = {kSmallDot, 4, 197, 15, 197, 4, kSmallDot};

// Alt-X reads as 0 and its scan code, which is also the character "-".
constexpr uint8_t kAltXOrMinus = kScanAltX;

// Puts the background in the high four bits with the text colour left at 0 for callers to add. The
// remainder keeps the blink bit clear: background 9 gives 1 * 16 = 16.
uint8_t BaseAttr() {
  return static_cast<uint8_t>((ColorScheme.ScreenBackground % 8) * 16);
}

std::string Lower(std::string_view text) {
  std::string s(text);
  // The cast to unsigned char matters because std::tolower is undefined for negative values other
  // than EOF.
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The colour depends on the screen row, not on the art row, so the art rises through fixed bands
// of colours 0 to 6. At the final top of 2 the groups fill rows 2-6 and 9-13, and both show
// colours 2 to 6.
void DrawArtGroup(const ArtGroup& group, int top, int col) {
  for (int i = 0; i < kArtRows; ++i) {
    int row = top + i;
    kit::FastWrite(group[i], col, row,
                   static_cast<uint8_t>(BaseAttr() + row % 7));
  }
}

void DrawFrame(int top, std::string_view title, std::string_view version) {
  kit::ClrScr();
  DrawArtGroup(TitleArtGroup1(), top, kArtGroup1Col);
  // Five rows of the first group and two blank ones come before the second.
  DrawArtGroup(TitleArtGroup2(), top + 7, kArtGroup2Col);
  const struct {
    int offset;
    std::string_view text;
  } lines[] = {
      {14, title},       {15, version},     {16, kNoticeLine}, {17, kMakerLine},
      {18, kRightsLine}, {20, kCreditLine}, {22, kPromptLine},
  };
  // FastWrite leaves rows below the screen undrawn.
  for (const auto& line : lines)
    kit::FastWrite(CenterInField(line.text, kTextField), 1, top + line.offset,
                   ColorScheme.EmphasisAttr);
}

void Announce(std::string_view title, std::string_view version) {
  const CharSet none;
  std::string heading(title);
  heading += ' ';
  heading += version;
  Say(heading, false, false, none);
  std::string notice(kNoticeLine);
  notice += ' ';
  notice += kMakerLine;
  Say(Lower(notice), false, false, none);
  Say(Lower(kRightsLine), false, false, none);
  Say(Lower(kCreditLine), false, false, none);
  Say(kSpokenPrompt, false, false, none);
}

// A star flares up on an empty cell (or an old star) and dies down again.
void Twinkle() {
  int col = kit::Random(79) + 1;
  int row = kit::Random(24) + 1;
  int count = kit::Random(2) + 1;
  // If Random(n) yields 0 to n - 1, the text colour is 9 to 15, the bright half, and the sum stays
  // below the blink bit.
  auto attr = static_cast<uint8_t>(BaseAttr() + 9 + kit::Random(7));
  uint8_t here = ScreenCharAt(col, row);
  // Art and text are left alone, since a star may take just a space or an old dot. A blinking dot
  // qualifies too and is redrawn without the blink.
  if (here != ' ' && here != kSmallDot) return;
  for (int run = 0; run < count; ++run) {
    for (size_t step = 0; step < std::size(kTwinkle); ++step) {
      kit::FastWrite(std::string(1, static_cast<char>(kTwinkle[step])), col,
                     row, attr);
      // The last dot needs no pause after it, so one run waits 6 * 100 = 600 ms and two runs 1200
      // ms. Keys are looked at again after Twinkle and Fade have returned.
      if (step + 1 < std::size(kTwinkle)) kit::Delay(kTwinkleStepMs);
    }
  }
}

// Old stars start to blink, and blinking ones go out.
void Fade() {
  for (int i = 0; i < kFadeSteps; ++i) {
    int col = kit::Random(79) + 1;
    int row = kit::Random(24) + 1;
    // Most draws miss a star, which is why one call makes 50 of them.
    if (ScreenCharAt(col, row) != kSmallDot) continue;
    uint8_t attr = ScreenAttrAt(col, row);
    // A star needs two hits to vanish: the first adds the blink bit, the second finds it set and
    // writes a space. The addition cannot overflow, because that branch runs with the bit clear.
    if (attr & kBlink)
      kit::FastWriteKeepAttr(" ", col, row);
    else
      kit::ChangeAttribute(1, col, row, static_cast<uint8_t>(attr + kBlink));
  }
}

}  // namespace

void ShowTitleScreen(std::string_view title, std::string_view version) {
  if (FindParameter("/NT")) return;
  kit::SetCursorShape(CursorShape::Hidden);
  bool speechWasOff = SpeechLineOff;
  SpeechLineOff = true;
  // Still, the title is drawn once where it ends up; also when a screen
  // reader that asks for that is found while it rises.
  for (int top = kFirstTop; top >= kLastTop; --top) {
    if (CurrentPresentation().stillScreens) top = kLastTop;
    DrawFrame(top, title, version);
    kit::Delay(kFrameMs);
  }
  SpeechLineOff = false;
  Announce(title, version);
  SpeechLineOff = speechWasOff;
  for (;;) {
    if (CurrentPresentation().stillScreens) {
      kit::WaitForKeyUntil(-1);
    } else {
      Twinkle();
      Fade();
    }
    if (!kit::KeyPressed()) continue;
    WaitKey();
    // Minus shares its code with Alt-X's scan code, so it ends too.
    if (LastKey == kEscape || LastKey == kAltXOrMinus || LastKey == kEnter)
      break;
  }
  kit::SetCursorShape(CursorShape::Underline);
  kit::ClrScr();
  if (LastKey != kEnter) ShutdownProgram(true);
}

}  // namespace kq
