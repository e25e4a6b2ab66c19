// F1 in the main menu: the highlighted item's name and help lines on a
// full-screen page, read from the screen by the screen reader.
#include "kit/crt.h"
#include "kit/text.h"
#include "screen/keyboard_utils.h"
#include "screen/windows_boxes.h"
#include "shell/color_scheme_choice.h"
#include "shell/main_menu.h"

namespace kq {

void ShowItemHelp(const MenuRecord& copy) {
  const uint8_t text = ColorScheme.MessageColors.text;
  const int count = static_cast<int>(copy.items.size());
  const int number =
      copy.currentItem >= 1 && copy.currentItem <= count ? copy.currentItem : 1;
  const MenuItemRecord& item = copy.items[number - 1];

  OpenPlainWindow(1, 1, 80, 25, ColorScheme.MessageColors.frame);
  DrawBoxFrame(2, 2, 79, 8, DoubleBoxFrame);
  WriteWithCursorAbs(CenterInField("Help for: " + kit::Trim(item.name), 78), 2,
                     2, text);
  for (int i = 0; i < 3; ++i)
    WriteWithCursorAbs(item.helpLines[i], 4 + i, 3, text);
  WriteWithCursorAbs(CenterInField("Press any key to exit", 78), 8, 2, text);
  ColorBox(3, 3, 78, 7, text);
  kit::FastWrite(ProductTitle, (80 - static_cast<int>(ProductTitle.size())) / 2,
                 1, ColorScheme.TitleAttr);
  WaitKey();
  CloseTopWindow();
}

}  // namespace kq
