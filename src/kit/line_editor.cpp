/*
 * Edits one line of text in a field of fixed width and hands it back when Enter accepts it.
 * ReadString keeps the caller's text area, attribute and cursor shape, works in whole-screen
 * coordinates, and turns keys into calls on a Field, which owns a working copy of the text and the
 * cursor index. Field repaints cells directly, while a typed character first goes out at the
 * cursor. The caller's string is assigned once, after the loop, and only for an accepted edit.
 */
#include "kit/line_editor.h"

#include <algorithm>

#include "kit/crt.h"
#include "kit/key_codes.h"
#include "kit/text.h"

namespace kq::kit {
namespace {

LineEditorOptions& Options() {
  static LineEditorOptions options;
  return options;
}

// Between calls pos_ stays from 0 to Length(), and Length() never exceeds maxLen_.
class Field {
 public:
  Field(int col, int row, int maxLen, const EditAttrs& attrs, std::string text)
      : col_(col),
        row_(row),
        maxLen_(maxLen),
        attrs_(attrs),
        text_(std::move(text)) {
    // A longer text is cut to the field here, so accepting it without a change still returns the
    // shortened text.
    if (static_cast<int>(text_.size()) > maxLen_) text_.resize(maxLen_);
    pos_ = static_cast<int>(text_.size());
  }

  const std::string& Text() const { return text_; }

  // Redraws the field directly from position `from` on.
  void Draw(int from) const {
    // Runs to the end of the field, not of the text, so the cell freed by a deletion is blanked.
    for (int i = from; i < maxLen_; ++i) {
      if (i < static_cast<int>(text_.size())) {
        auto ch = static_cast<uint8_t>(text_[i]);
        if (ch < 32)
          FastWrite(std::string(1, static_cast<char>(ch + 64)), col_ + i, row_,
                    attrs_.control);
        else
          FastWrite(std::string(1, static_cast<char>(ch)), col_ + i, row_,
                    attrs_.text);
      } else {
        FastWrite(" ", col_ + i, row_, attrs_.text);
      }
    }
  }

  void PlaceCursor() const {
    VideoState& v = Video();
    // Behind the last character of a full field the cursor may fall off the screen: column 71 with
    // 10 characters gives 81, held at 80.
    v.cursorCol = std::clamp(col_ + pos_, 1, kScreenCols);
    v.cursorRow = row_;
  }

  void Left() { pos_ = std::max(0, pos_ - 1); }
  void Right() { pos_ = std::min(Length(), pos_ + 1); }
  void Home() { pos_ = 0; }
  void End() { pos_ = Length(); }

  void Backspace() {
    if (pos_ == 0) return;
    --pos_;
    Delete();
  }

  void Delete() {
    if (pos_ >= Length()) return;
    text_.erase(pos_, 1);
    Draw(pos_);
  }

  // False when the character does not fit.
  bool Type(uint8_t ch, bool insert) {
    // Inserting needs a free cell; overtyping needs only a cursor inside the field, so a full
    // field can still be changed.
    if (insert ? Length() >= maxLen_ : pos_ >= maxLen_) return false;
    if (insert || pos_ == Length())
      text_.insert(text_.begin() + pos_, static_cast<char>(ch));
    else
      text_[pos_] = static_cast<char>(ch);
    // Echo writes at pos_, so it must come before the step. Only an insertion shifts the tail,
    // which is then redrawn.
    Echo(ch);
    ++pos_;
    if (insert) Draw(pos_);
    return true;
  }

 private:
  int Length() const { return static_cast<int>(text_.size()); }

  // The typed character through ordinary output at the cursor, which a
  // screen reader hears.
  void Echo(uint8_t ch) const {
    const std::string one(1, static_cast<char>(ch));
    PlaceCursor();
    SetTextAttr(attrs_.text);
    if (col_ + pos_ == kScreenCols && row_ == kScreenRows) {
      // Ordinary output in the very last cell would scroll the screen.
      FastWrite(one, kScreenCols, kScreenRows, attrs_.text);
      HeardAsWritten(one, kScreenCols, kScreenRows);
    } else {
      Write(one);
    }
  }

  int col_, row_, maxLen_;
  EditAttrs attrs_;
  std::string text_;
  int pos_;
};

}  // namespace

LineEditorOptions& EditorOptions() { return Options(); }
void ResetEditorOptions() { Options() = LineEditorOptions{}; }

bool ReadString(std::string_view prompt, int col, int row, int maxLen,
                const EditAttrs& attrs, std::string& text) {
  const LineEditorOptions options = Options();
  const TextArea area = CurrentTextArea();
  const uint8_t attr = TextAttr();
  const CursorShape shape = GetCursorShape();
  VideoState& v = Video();

  // Absolute positions: work in the whole screen for the time of the edit.
  SetTextArea(1, 1, kScreenCols, kScreenRows);
  v.cursorCol = col;
  v.cursorRow = row;
  SetTextAttr(attrs.prompt);
  Write(prompt);

  // A negative length becomes 0, a field that refuses every character.
  Field field(col + static_cast<int>(prompt.size()), row, std::max(0, maxLen),
              attrs, text);
  field.Draw(0);
  bool insert = options.insertByDefault;
  bool escaped = false;
  for (bool done = false; !done;) {
    SetCursorShape(insert ? CursorShape::Underline : CursorShape::Block);
    field.PlaceCursor();
    uint8_t ch = ReadKey();
    // The scan code must be read here too: Left is 0, 75, and a leftover 75 would be typed as K.
    if (ch == 0) {
      switch (ReadKey()) {
        case kScanBreak:
          escaped = done = true;
          break;
        case kScanLeft:
          field.Left();
          break;
        case kScanRight:
          field.Right();
          break;
        case kScanHome:
          field.Home();
          break;
        case kScanEnd:
          field.End();
          break;
        case kScanDelete:
          field.Delete();
          break;
        case kScanInsert:
          insert = !insert;
          break;
        default:
          break;
      }
    } else if (ch == kEnter) {
      done = true;
    } else if (ch == kEscape) {
      escaped = done = true;
    } else if (ch == kBackspace) {
      field.Backspace();
    } else if (ch >= 32 && ch != 127) {
      field.Type(options.forceUpper ? UpcaseCp437(ch) : ch, insert);
    }
  }

  // Back to the caller's text area and attribute; the cursor stays in the
  // field, where the edit ended.
  const int endCol = v.cursorCol, endRow = v.cursorRow;
  SetTextArea(area.x1, area.y1, area.x2, area.y2);
  v.cursorCol = endCol;
  v.cursorRow = endRow;
  SetTextAttr(attr);
  SetCursorShape(shape);
  // Trimming touches only the result; the field on the screen keeps its blanks.
  if (!escaped) text = options.trimBlanks ? Trim(field.Text()) : field.Text();
  return escaped;
}

}  // namespace kq::kit
