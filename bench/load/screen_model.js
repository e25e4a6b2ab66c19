// The page's screen as the web host's messages draw it, without a browser:
// the same commands as web/keyquill.js applies (see
// doc/page-protocol.md), kept as text so the load driver can read what is shown.
'use strict';

const COLS = 80;
const ROWS = 25;
// The bytes that start a command (doc/page-protocol.md); 0x0e is an echo's
// utterance, 0x0f the answer to a heartbeat.
const isCommand = (c) => (c >= 1 && c <= 8) || c === 11 || c === 12 ||
                         c === 14 || c === 15;

class ScreenModel {
  constructor() {
    this.chars = new Array(COLS * ROWS).fill(' ');
    this.attrs = new Array(COLS * ROWS).fill(0x07);
    this.penCol = 1;
    this.penRow = 1;
    this.penAttr = 0x07;
    this.cursorShape = 0;
    this.ended = null;  // the program's exit code once it ended
  }

  // Applies one message. Returns what it held: whether the screen (cells
  // or cursor) changed, its utterances, the frequencies of the tones it
  // starts, and its bells.
  apply(message) {
    const result = {changed: false, spoken: [], tones: [], bells: 0};
    const cursorBefore = this.cursor();
    const setCell = (i, ch, attr) => {
      if (this.chars[i] !== ch || this.attrs[i] !== attr) result.changed = true;
      this.chars[i] = ch;
      this.attrs[i] = attr;
    };
    const n = message.length;
    let i = 0;
    while (i < n) {
      const c = message.charCodeAt(i);
      if (c !== 0 && !isCommand(c)) {
        if (this.penCol <= COLS && this.penRow <= ROWS)
          setCell(this.at(this.penCol, this.penRow), message[i], this.penAttr);
        ++this.penCol;
        ++i;
        continue;
      }
      switch (c) {
        case 1:
          this.penCol = message.charCodeAt(i + 1) - 32;
          this.penRow = message.charCodeAt(i + 2) - 32;
          i += 3;
          break;
        case 2:
          this.penAttr = parseInt(message.substr(i + 1, 2), 16) & 0xff;
          i += 3;
          break;
        case 3:
          this.cursorShape =
              Math.min(3, Math.max(0, message.charCodeAt(i + 1) - 48));
          i += 2;
          break;
        case 4: case 14: {
          let j = i + 1;
          while (j < n && !isCommand(message.charCodeAt(j))) ++j;
          result.spoken.push(message.slice(i + 1, j));
          i = j;
          break;
        }
        case 5: case 6: case 8: {
          let j = message.indexOf(';', i);
          if (j < 0) j = n;
          if (c === 5) result.tones.push(Number(message.slice(i + 1, j).split(',')[0]));
          if (c === 8) this.ended = Number(message.slice(i + 1, j));
          i = j + 1;
          break;
        }
        case 7:
          ++result.bells;
          ++i;
          break;
        case 11: {
          const count = message.charCodeAt(i + 1) - 32;
          for (let k = 0; k < count && this.penCol <= COLS; ++k, ++this.penCol) {
            const at = this.at(this.penCol, this.penRow);
            setCell(at, this.chars[at], this.penAttr);
          }
          i += 2;
          break;
        }
        case 12:
          this.scroll(message.charCodeAt(i + 1) - 33,
                      message.charCodeAt(i + 2) - 33,
                      message.charCodeAt(i + 3) - 57, setCell);
          i += 4;
          break;
        default:
          ++i;
      }
    }
    if (this.cursor() !== cursorBefore) result.changed = true;
    return result;
  }

  at(col, row) { return (row - 1) * COLS + (col - 1); }

  cursor() {
    return this.cursorShape === 3 ? 'hidden' : `${this.penCol},${this.penRow}`;
  }

  // Row `row` (1-based) as text, trailing blanks kept.
  row(row) {
    return this.chars.slice((row - 1) * COLS, row * COLS).join('');
  }

  text() {
    const lines = [];
    for (let r = 1; r <= ROWS; ++r) lines.push(this.row(r).trimEnd());
    return lines.join('\n');
  }

  scroll(top, bottom, shift, setCell) {
    if (shift === 0 || top < 0 || bottom >= ROWS || top > bottom) return;
    const copy = (row) => {
      for (let col = 0; col < COLS; ++col) {
        const from = (row + shift) * COLS + col;
        setCell(row * COLS + col, this.chars[from], this.attrs[from]);
      }
    };
    if (shift > 0) for (let row = top; row <= bottom - shift; ++row) copy(row);
    else for (let row = bottom; row >= top - shift; --row) copy(row);
  }
}

module.exports = {ScreenModel, COLS, ROWS};
