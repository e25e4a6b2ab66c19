// The brochure in a full-screen window, paged with PgUp and PgDown.
#include <string>

#include "brochure/brochure.h"
#include "kit/crt.h"
#include "kit/key_codes.h"
#include "screen/keyboard_utils.h"
#include "screen/sound_cues.h"
#include "screen/windows_boxes.h"

namespace kq {
namespace {

constexpr int kPageLines = 21;
constexpr int kPageCount = 8;

std::string_view NavigationLabel(int page) {
  if (page == 1) return "PgDown";
  if (page == kPageCount) return "PgUp";
  return "PgUp    PgDown";
}

// Shows `page`, or clicks and pulls it back into range without redrawing.
void ShowPage(int& page) {
  if (page < 1 || page > kPageCount) {
    Click();
    page = page < 1 ? 1 : kPageCount;
    return;
  }
  kit::ClrScr();
  for (int i = 0; i < kPageLines; ++i) {
    std::string line = " ";
    line += BrochureText[(page - 1) * kPageLines + i];
    kit::WriteLn(line);
  }
  kit::WriteLn();
  std::string navigation = "   ";
  navigation += NavigationLabel(page);
  navigation += "    Escape to exit";
  kit::Write(navigation);
}

}  // namespace

void ViewBrochure() {
  OpenFramedWindow(1, 1, 80, 25, ProductTitle);
  int page = 1;
  ShowPage(page);
  for (;;) {
    // Compared by value: the letters I and Q page like PgUp and PgDown.
    WaitKeyIn(Chars({kEscape, kScanPgUp, kScanPgDn}));
    if (LastKey == kScanPgUp) {
      --page;
      ShowPage(page);
    } else if (LastKey == kScanPgDn) {
      ++page;
      ShowPage(page);
    } else if (LastKey == kEscape) {
      break;
    }
  }
  CloseTopWindow();
}

}  // namespace kq
