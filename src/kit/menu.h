// A framed vertical pick list with a highlight bar, drawn straight into
// video memory. It saves what it covers when shown and puts it back when
// removed.
//
// Keys are reported in the menu convention: the character code for an
// ordinary key, the scan code + 128 for an extended key (F1 187, Alt-X 173,
// Up 200, PgDn 209). A wait ends on Enter, on Escape, and on any of the
// caller's select keys; select keys are tested before the list's own
// bindings, so a caller can take over any key (Ctrl-S, Up, a letter).
//
// Own bindings: Up, Ctrl-E, Ctrl-W move up; Down, Ctrl-X, Ctrl-Z move down;
// Home and Ctrl-Q R go to the first item, End and Ctrl-Q C to the last. The
// bar does not wrap and skips disabled items. Optionally PgUp / PgDn go to
// the first / last item, and typing an item's select letter moves the bar
// to the next item with that letter.
//
// While it waits, the list tells the observer of what is heard
// (HeardObserver::Highlighted) which item the bar is on: on arrival and
// after every move.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host_interface/video.h"
#include "kit/char_set.h"
#include "kit/key_codes.h"

namespace kq::kit {

constexpr int MenuKeyOfScan(uint8_t scan) { return (scan + 128) & 0xFF; }
constexpr int kMenuEnter = kEnter;
constexpr int kMenuEscape = kEscape;
// Extended keys in the menu convention.
constexpr int kMenuAltX = MenuKeyOfScan(kScanAltX);  // 173
constexpr int kMenuF1 = MenuKeyOfScan(kScanF1);      // 187
constexpr int kMenuHome = MenuKeyOfScan(kScanHome),
              kMenuUp = MenuKeyOfScan(kScanUp),
              kMenuPgUp = MenuKeyOfScan(kScanPgUp),
              kMenuEnd = MenuKeyOfScan(kScanEnd),
              kMenuDown = MenuKeyOfScan(kScanDown),
              kMenuPgDn = MenuKeyOfScan(kScanPgDn);

// The eight colour roles of a pick list.
struct PickListColors {
  uint8_t frame, header, body, selected, selectLetter, help, disabled, shadow;
};

// Top-left, bottom-left, top-right, bottom-right, horizontal, vertical.
using PickListFrame = std::array<uint8_t, 6>;

struct PickChoice {
  int itemKey;  // key of the highlighted item (0 when the list is empty)
  int endKey;   // the key that ended the wait, menu convention
};

class PickList {
 public:
  // `col`, `row`: the frame's top-left corner, absolute.
  PickList(int col, int row, const PickListFrame& frame,
           const PickListColors& colors);
  // Forgets the list without touching the screen: the program may end
  // (by exception) with a list on the screen that must stay there.
  ~PickList() = default;
  PickList(const PickList&) = delete;
  PickList& operator=(const PickList&) = delete;

  // Set up before the list is first shown.
  void SetHeader(std::string_view header);  // centred in the top edge
  // Columns between the two sides of the frame; 0 (the default) makes it
  // as wide as the longest item plus one blank on either side.
  void SetWidth(int interiorWidth);
  // `selectLetter`: 1-based position of the item's select letter, shown in
  // the select-letter colour; 0 for none.
  void AddItem(std::string_view text, int key, int selectLetter = 0);
  void SetDisabled(int key, bool disabled);
  void SetSelectKeys(const CharSet& keys);
  void SetPageKeys(bool on);      // PgUp / PgDn to the first / last item
  void SetLetterSelect(bool on);  // select letters move the bar

  // Moves the bar to the item with `key` (redrawn at once when shown);
  // an unknown or disabled key leaves the bar where it is.
  void Highlight(int key);
  int HighlightedKey() const;
  int ItemCount() const { return static_cast<int>(items_.size()); }

  // Shows the list if it is not shown, hides the text cursor and waits for
  // a key that ends the wait; the cursor's shape and position are restored
  // before returning. The list stays on the screen.
  PickChoice Choose();

  void Show();    // draws it, saving what it covers
  void Remove();  // restores what it covered
  bool Shown() const { return shown_; }

  // Outer rectangle of the frame (valid once items are added).
  int Left() const { return col_; }
  int Top() const { return row_; }
  int Right() const;
  int Bottom() const;

 private:
  struct Item {
    std::string text;
    int key;
    int selectLetter;
    bool disabled;
  };
  int InteriorWidth() const;
  void DrawFrame() const;
  void DrawItem(int index) const;
  void PlaceCursor() const;
  // Tells the host about the highlighted item if it has not yet since the
  // list was drawn or the bar moved.
  void ReportHighlight();
  int Step(int from, int direction) const;  // next enabled item or `from`
  int FirstEnabled() const;
  int LastEnabled() const;
  int NextWithLetter(uint8_t ch) const;
  void MoveTo(int index);
  // Applies the list's own binding for `key` (a movement or nothing).
  void Apply(int key);

  int col_, row_;
  PickListFrame frame_;
  PickListColors colors_;
  std::string header_;
  int width_ = 0;
  std::vector<Item> items_;
  CharSet selectKeys_;
  bool pageKeys_ = false;
  bool letterSelect_ = false;
  int current_ = -1;  // index into items_
  bool shown_ = false;
  int reported_ = -1;  // the item last reported since the list was drawn
  int savedLeft_ = 0, savedTop_ = 0, savedRight_ = 0, savedBottom_ = 0;
  std::vector<Cell> saved_;
};

}  // namespace kq::kit
