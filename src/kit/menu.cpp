/*
 * Draws a framed list over the screen and moves a highlight bar through it until a key ends the
 * wait. Choose shows the list, then repeats: report the bar's item, read a key, and either return
 * or let Apply find a target row for MoveTo. Drawing, moving and reporting share current_, an
 * index that is -1 when no item can carry the bar. Changes that may resize the frame take a shown
 * list down first and show it again, because the cells to save depend on its size.
 */
#include "kit/menu.h"

#include <algorithm>

#include "kit/crt.h"
#include "kit/key_codes.h"
#include "kit/text.h"

namespace kq::kit {
namespace {

// One key in the menu convention: an extended key (0, then its scan code)
// comes back as scan code + 128.
int ReadMenuKey() {
  uint8_t ch = ReadKey();
  if (ch != 0) return ch;
  return MenuKeyOfScan(ReadKey());
}

int AsciiUpper(int key) { return (key >= 'a' && key <= 'z') ? key - 32 : key; }

}  // namespace

PickList::PickList(int col, int row, const PickListFrame& frame,
                   const PickListColors& colors)
    : col_(col), row_(row), frame_(frame), colors_(colors) {}

void PickList::SetHeader(std::string_view header) {
  bool wasShown = shown_;
  Remove();
  header_ = std::string(header);
  if (wasShown) Show();
}

void PickList::SetWidth(int interiorWidth) {
  bool wasShown = shown_;
  Remove();
  width_ = std::max(0, interiorWidth);
  if (wasShown) Show();
}

void PickList::AddItem(std::string_view text, int key, int selectLetter) {
  bool wasShown = shown_;
  Remove();
  items_.push_back(Item{std::string(text), key, selectLetter, false});
  // The first item gets the bar, and so does a new one added while all others are disabled.
  if (current_ < 0) current_ = static_cast<int>(items_.size()) - 1;
  if (wasShown) Show();
}

void PickList::SetDisabled(int key, bool disabled) {
  for (Item& item : items_)
    if (item.key == key) item.disabled = disabled;
  // When the bar's item has just been disabled, the search goes down first, then up: with three
  // items and the last disabled, Step(2, +1) gives back 2 and Step(2, -1) gives 1. If nothing is
  // enabled the bar disappears; enabling an item later brings it back.
  if (current_ < 0 || items_[current_].disabled) {
    int next = current_ < 0 ? FirstEnabled() : Step(current_, +1);
    if (next == current_) next = Step(current_, -1);
    current_ = (next >= 0 && !items_[next].disabled) ? next : -1;
  }
  if (shown_) {
    for (int i = 0; i < ItemCount(); ++i) DrawItem(i);
  }
}

void PickList::SetSelectKeys(const CharSet& keys) { selectKeys_ = keys; }
void PickList::SetPageKeys(bool on) { pageKeys_ = on; }
void PickList::SetLetterSelect(bool on) { letterSelect_ = on; }

void PickList::Highlight(int key) {
  for (int i = 0; i < ItemCount(); ++i)
    if (items_[i].key == key && !items_[i].disabled) {
      MoveTo(i);
      return;
    }
}

int PickList::HighlightedKey() const {
  return current_ >= 0 ? items_[current_].key : 0;
}

int PickList::InteriorWidth() const {
  if (width_ > 0) return width_;
  size_t longest = header_.size();
  for (const Item& item : items_) longest = std::max(longest, item.text.size());
  return static_cast<int>(longest) + 2;
}

int PickList::Right() const { return col_ + InteriorWidth() + 1; }
int PickList::Bottom() const { return row_ + ItemCount() + 1; }

void PickList::DrawFrame() const {
  const int w = InteriorWidth();
  const char tl = static_cast<char>(frame_[0]),
             bl = static_cast<char>(frame_[1]),
             tr = static_cast<char>(frame_[2]),
             br = static_cast<char>(frame_[3]),
             h = static_cast<char>(frame_[4]), v = static_cast<char>(frame_[5]);
  FastWrite(std::string(1, tl) + std::string(w, h) + tr, col_, row_,
            colors_.frame);
  if (!header_.empty()) {
    std::string header = header_.substr(0, w);
    // An odd column is left over on the right: a header of 5 in a width of 10 has 2 before it and
    // 3 after.
    int start = col_ + 1 + (w - static_cast<int>(header.size())) / 2;
    FastWrite(header, start, row_, colors_.header);
  }
  for (int i = 0; i < ItemCount(); ++i) {
    FastWrite(std::string(1, v), col_, row_ + 1 + i, colors_.frame);
    FastWrite(std::string(1, v), Right(), row_ + 1 + i, colors_.frame);
  }
  FastWrite(std::string(1, bl) + std::string(w, h) + br, col_, Bottom(),
            colors_.frame);
}

void PickList::DrawItem(int index) const {
  const Item& item = items_[index];
  const int w = InteriorWidth();
  const int textWidth = std::max(0, w - 2);
  const int row = row_ + 1 + index;
  uint8_t attr = item.disabled       ? colors_.disabled
                 : index == current_ ? colors_.selected
                                     : colors_.body;
  // One blank on either side leaves w - 2 columns for the text, so letter 1 stands at col_ + 2.
  std::string line = " " + PadRight(item.text.substr(0, textWidth), textWidth);
  line = PadRight(line, w).substr(0, w);
  FastWrite(line, col_ + 1, row, attr);
  if (item.selectLetter > 0 && item.selectLetter <= textWidth &&
      !item.disabled && index != current_)
    ChangeAttribute(1, col_ + 1 + item.selectLetter, row, colors_.selectLetter);
}

void PickList::PlaceCursor() const {
  // The cursor is hidden, but a screen reader that follows it lands on the
  // highlighted item.
  if (current_ < 0) return;
  VideoState& v = Video();
  v.cursorCol = std::min(col_ + 2, kScreenCols);
  v.cursorRow = std::clamp(row_ + 1 + current_, 1, kScreenRows);
}

// Show sets reported_ to -1, so the first report after drawing passes afterDraw as true and later
// moves pass false; an unmoved bar is not reported again.
void PickList::ReportHighlight() {
  if (current_ < 0 || current_ == reported_) return;
  const bool afterDraw = reported_ < 0;
  reported_ = current_;
  const int textWidth = std::max(0, InteriorWidth() - 2);
  CurrentObserver().Highlighted(
      Trim(items_[current_].text.substr(0, textWidth)), afterDraw);
}

void PickList::Show() {
  if (shown_) return;
  reported_ = -1;
  // Only the part of the frame that lies on the screen is saved. Remove walks the same rectangle
  // row by row, so the two loops must agree.
  savedLeft_ = std::max(col_, 1);
  savedTop_ = std::max(row_, 1);
  savedRight_ = std::min(Right(), kScreenCols);
  savedBottom_ = std::min(Bottom(), kScreenRows);
  saved_.clear();
  const VideoState& v = Video();
  for (int r = savedTop_; r <= savedBottom_; ++r)
    for (int c = savedLeft_; c <= savedRight_; ++c)
      saved_.push_back(v.At(c, r));
  shown_ = true;
  DrawFrame();
  for (int i = 0; i < ItemCount(); ++i) DrawItem(i);
}

void PickList::Remove() {
  if (!shown_) return;
  VideoState& v = Video();
  size_t i = 0;
  for (int r = savedTop_; r <= savedBottom_; ++r)
    for (int c = savedLeft_; c <= savedRight_; ++c) v.At(c, r) = saved_[i++];
  saved_.clear();
  shown_ = false;
}

// Gives back `from` when no enabled item lies that way, which MoveTo takes as no move.
int PickList::Step(int from, int direction) const {
  for (int i = from + direction; i >= 0 && i < ItemCount(); i += direction)
    if (!items_[i].disabled) return i;
  return from;
}

// Both start just outside the list. With nothing enabled they return -1 and ItemCount(), which
// MoveTo rejects.
int PickList::FirstEnabled() const { return Step(-1, +1); }
int PickList::LastEnabled() const { return Step(ItemCount(), -1); }

int PickList::NextWithLetter(uint8_t ch) const {
  const int n = ItemCount();
  // Starts behind the bar and wraps, trying the bar's own item last: with 3 items and the bar on 2
  // the order is 0, 1, 2.
  for (int k = 1; k <= n; ++k) {
    int i = ((current_ < 0 ? -1 : current_) + k) % n;
    const Item& item = items_[i];
    if (item.disabled || item.selectLetter <= 0 ||
        item.selectLetter > static_cast<int>(item.text.size()))
      continue;
    uint8_t letter = static_cast<uint8_t>(item.text[item.selectLetter - 1]);
    if (AsciiUpper(letter) == AsciiUpper(ch)) return i;
  }
  return current_;
}

void PickList::MoveTo(int index) {
  if (index < 0 || index >= ItemCount() || index == current_) return;
  int old = current_;
  current_ = index;
  if (shown_) {
    // current_ is already changed, so the old row is drawn in its normal colours.
    if (old >= 0) DrawItem(old);
    DrawItem(current_);
  }
}

void PickList::Apply(int key) {
  if (current_ < 0) return;  // nothing to move
  if (key == kMenuUp || key == kCtrlE || key == kCtrlW) {
    MoveTo(Step(current_, -1));
  } else if (key == kMenuDown || key == kCtrlX || key == kCtrlZ) {
    MoveTo(Step(current_, +1));
  } else if (key == kMenuHome || (pageKeys_ && key == kMenuPgUp)) {
    MoveTo(FirstEnabled());
  } else if (key == kMenuEnd || (pageKeys_ && key == kMenuPgDn)) {
    MoveTo(LastEnabled());
  } else if (key == kCtrlQ) {
    // The second key is used up even when it is not R or C.
    int second = AsciiUpper(ReadMenuKey());
    if (second == 'R' || second == kCtrlR) MoveTo(FirstEnabled());
    if (second == 'C' || second == kCtrlC) MoveTo(LastEnabled());
  } else if (letterSelect_ && key > 32 && key < 128) {
    // Extended keys are 128 or more and so do not count as letters.
    MoveTo(NextWithLetter(static_cast<uint8_t>(key)));
  }
}

PickChoice PickList::Choose() {
  Show();
  // The cursor comes back however the wait ends.
  struct CursorKeeper {
    VideoState& v = Video();
    // Copied before the cursor is hidden; the destructor puts the values back on return and also
    // when an exception leaves the loop.
    const CursorShape shape = v.cursorShape;
    const int col = v.cursorCol, row = v.cursorRow;
    ~CursorKeeper() {
      v.cursorCol = col;
      v.cursorRow = row;
      v.cursorShape = shape;
    }
  } keeper;
  SetCursorShape(CursorShape::Hidden);
  int key = 0;
  for (;;) {
    PlaceCursor();
    ReportHighlight();
    key = ReadMenuKey();
    if (Contains(selectKeys_, static_cast<uint8_t>(key))) break;
    if (key == kMenuEscape) break;
    // With no bar Enter is ignored, so an empty list waits for Escape or a select key.
    if (key == kMenuEnter && current_ >= 0) break;
    Apply(key);
  }
  return PickChoice{HighlightedKey(), key};
}

}  // namespace kq::kit
