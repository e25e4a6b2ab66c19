// ChooseLesson on the kit's pick list. The list hands every key that moves
// through the LessonList back to the chooser, which keeps the scroll
// position itself and rebuilds the list when it scrolls.
#include "lessons/drill_chooser.h"

#include <algorithm>
#include <memory>

#include "kit/crt.h"
#include "kit/key_codes.h"
#include "kit/menu.h"
#include "kit/text.h"
#include "lessons/lessons.h"
#include "screen/keyboard_utils.h"
#include "screen/sound_cues.h"
#include "screen/windows_boxes.h"
#include "state/color_scheme_tables.h"

namespace kq {

// ChooseLesson empties it first and only Enter fills it here, so it stays empty when the chooser
// is left another way.
std::string ChosenFileName;

namespace {

constexpr int kMaxVisibleRows = 10;
constexpr int kListCol = 7, kListRow = 8, kListWidth = 66;
constexpr int kNameWidth = 8;

kit::PickListColors ChooserColors() {
  const MenuColorSet& c = ColorScheme.MenuColors;
  return {c.frame,        c.header, c.body,     c.selected,
          c.selectLetter, c.help,   c.disabled, c.shadow};
}

// The characters of the index in both cases, digits once.
CharSet IndexedCharacters() {
  CharSet keys;
  // Slots 1 to 26 stand for A to Z and those from 27 on for digits, starting with 0; a zero entry
  // has no lesson to jump to.
  for (int slot = 1; slot <= kFirstCharSlots; ++slot) {
    if (FirstCharIndex[slot] == 0) continue;
    if (slot <= 26) {
      keys.set('A' + slot - 1);
      keys.set('a' + slot - 1);
    } else {
      keys.set('0' + slot - 27);
    }
  }
  return keys;
}

// Keeps pos_ as the 1-based first visible lesson (top) and the 1-based row of the bar among the
// visible ones (row). Each scroll builds a new PickList of the visible lessons, whose item keys
// are the row numbers.
class Chooser {
 public:
  explicit Chooser(ChooserPosition position) : pos_(position) {
    while (count_ < kLessonListRows && !LessonList[count_].name.empty())
      ++count_;
    visible_ = std::min(count_, kMaxVisibleRows);
  }

  int Count() const { return count_; }
  const ChooserPosition& Position() const { return pos_; }

  uint8_t Run() {
    Build();
    for (;;) {
      const kit::PickChoice choice = menu_->Choose();
      // The list's own movement keys may have moved the bar.
      if (choice.itemKey > 0) pos_.row = choice.itemKey;
      if (ApplySwitchKey(choice.endKey)) continue;
      switch (choice.endKey) {
        case kit::kMenuEnter:
          ChosenFileName = LessonFileName(Highlighted());
          return Leave(kLessonChosen);
        case kit::kMenuEscape:
          // Escape and Alt-X return the same result; LastKey tells them apart.
          LastKey = kEscape;
          return Leave(kChooserLeft);
        case kit::kMenuAltX:
          LastKey = static_cast<uint8_t>(kit::kMenuAltX);
          return Leave(kChooserLeft);
        case kit::kMenuF1:
          ShowLessonInstructions(LessonFileName(Highlighted()),
                                 "Press Enter to continue.", Chars({13}));
          break;
        case kit::kMenuUp:
          Up();
          break;
        case kit::kMenuDown:
          Down();
          break;
        case kit::kMenuHome:
          if (pos_.top != 1 || pos_.row != 1) Rebuild(1, 1);
          break;
        case kit::kMenuEnd:
          if (pos_.top != LastTop() || pos_.row != visible_)
            Rebuild(LastTop(), visible_);
          break;
        case kit::kMenuPgUp:
          PageUp();
          break;
        case kit::kMenuPgDn:
          PageDown();
          break;
        case kTab:
          break;
        default:
          JumpToFirst(static_cast<uint8_t>(choice.endKey));
          break;
      }
    }
  }

 private:
  // With 25 lessons and 10 visible the last top is 16, which shows 16 to 25; a list that fits
  // gives 1.
  int LastTop() const { return count_ - visible_ + 1; }
  int Highlighted() const { return pos_.top + pos_.row - 1; }

  void Build() {
    // A position kept from a longer list is fitted to this one; only upper ends are adjusted, so
    // top and row must come in as 1 or more.
    if (pos_.row > visible_) pos_.row = visible_;
    if (pos_.top > count_) pos_ = {1, 1};
    if (pos_.top > LastTop()) pos_.top = LastTop();

    menu_ = std::make_unique<kit::PickList>(kListCol, kListRow, MenuFrame,
                                            ChooserColors());
    // These keys end the wait before the list can act on them, since it knows only the visible
    // rows. Ctrl-E, Ctrl-X and the like stay with the list, and Run picks up the row they reach.
    CharSet keys =
        Chars({kTab, kCtrlS, kCtrlV, 27, kit::kMenuAltX, kit::kMenuHome,
               kit::kMenuUp, kit::kMenuPgUp, kit::kMenuEnd, kit::kMenuDown,
               kit::kMenuPgDn, kit::kMenuF1});
    menu_->SetSelectKeys(keys | IndexedCharacters());
    menu_->SetWidth(kListWidth);
    for (int i = 1; i <= visible_; ++i) {
      const int position = pos_.top + i - 1;
      if (position > kLessonListRows) break;
      const LessonEntry& entry = LessonList[position - 1];
      if (entry.name.empty()) break;
      menu_->AddItem(
          kit::PadRight(entry.name, kNameWidth) + " : " + entry.description, i,
          1);
    }
    menu_->Show();
    // AddItem put the bar on row 1. It is reported only in Choose, so this move is not heard.
    menu_->Highlight(pos_.row);
  }

  void Rebuild(int top, int row) {
    pos_ = {top, row};
    // Must precede Build, which destroys the old list, and the destructor does not restore the
    // screen.
    menu_->Remove();
    Build();
  }

  void Up() {
    if (pos_.top == 1 && pos_.row == 1)
      EdgeBump();
    else if (pos_.row == 1)
      Rebuild(pos_.top - 1, 1);
    else
      menu_->Highlight(--pos_.row);
  }

  void Down() {
    if (pos_.top == LastTop() && pos_.row == visible_)
      EdgeBump();
    else if (pos_.row == visible_)
      Rebuild(pos_.top + 1, pos_.row);
    else
      menu_->Highlight(++pos_.row);
  }

  // The bar moves up by V - 1 rows, or to the first row.
  void PageUp() {
    const int p = Highlighted();
    if (p == 1) {
      EdgeBump();
      return;
    }
    // From lesson 15 with 10 visible the new top is 6, and 15 is now the bottom row.
    Rebuild(visible_ < p ? p + 1 - visible_ : 1, 1);
  }

  // From lesson 3 with 10 visible the new top is 12. A top beyond LastTop() is lowered by Build,
  // and from LastTop() on the bar goes to the last lesson.
  void PageDown() {
    const int p = Highlighted();
    if (p == count_)
      EdgeBump();
    else if (p < LastTop())
      Rebuild(p + visible_ - 1, 1);
    else
      Rebuild(LastTop(), visible_);
  }

  // Only indexed characters are handed back; nothing is chosen.
  void JumpToFirst(uint8_t key) {
    const int slot = FirstCharSlot(key);
    if (slot == 0 || FirstCharIndex[slot] == 0) return;
    const int j = FirstCharIndex[slot];
    // Near the end the list cannot start at j: of 25 lessons with 10 visible, lesson 20 gives top
    // 16 and row 5.
    if (j > LastTop())
      Rebuild(LastTop(), j - (count_ - visible_));
    else
      Rebuild(j, 1);
  }

  uint8_t Leave(uint8_t result) {
    menu_->Remove();
    return result;
  }

  ChooserPosition pos_;
  int count_ = 0;
  int visible_ = 0;
  std::unique_ptr<kit::PickList> menu_;
};

}  // namespace

uint8_t ChooseLesson(ChooserPosition& position) {
  ChosenFileName.clear();
  Chooser chooser(position);
  // position is written back only after a run, so an empty list leaves it as it was.
  if (chooser.Count() == 0) return kChooserEmpty;
  const uint8_t result = chooser.Run();
  position = chooser.Position();
  return result;
}

uint8_t ChooseLessonUnderBanner(ChooserPosition& position,
                                std::string_view bannerLine1,
                                std::string_view bannerLine2) {
  ShowBanner(bannerLine1, bannerLine2);
  const uint8_t result = ChooseLesson(position);
  kit::ClrScr();
  if (result == kChooserEmpty) Click();
  return result;
}

}  // namespace kq
