#!/usr/bin/env python3
"""Replays what the screen renderer wrote through pyte's terminal emulator
and checks, after each frame, every cell and the cursor against the frame.

Usage: replay_screen.py FILE

FILE (written by the renderer's replay test) starts with a line
"terminal COLS BCE" and holds one record per frame:
  "frame LABEL LENGTH\n", LENGTH bytes of terminal output, "\n",
  25 lines of the frame's characters (UTF-8, 80 a line),
  25 lines of its attribute bytes (160 hex digits a line),
  "cursor COL ROW HIDDEN\n".
The renderer is expected to name bright text with bold (SGR 1 and 30-37);
blink is not checked (pyte does not keep it).

Exit code 0 when every frame matched, 1 at the first difference (said on
standard output), 2 for a file it cannot read.
"""

import sys

import pyte
from pyte.screens import Margins, StaticDefaultDict

ROWS, COLS = 25, 80
# Colour names of the CGA colours 0-7, as pyte calls them.
CGA_NAMES = ["black", "blue", "green", "cyan", "red", "magenta", "brown",
             "white"]


class Terminal(pyte.Screen):
    """pyte's screen with two things of xterm's that pyte 0.8 lacks: rows
    scrolled in take the attributes in force (back colour erase), when
    asked, and CSI n S / CSI n T scroll the region."""

    def __init__(self, columns, lines, bce):
        super().__init__(columns, lines)
        self.bce = bce

    def _margins(self):
        return self.margins or Margins(0, self.lines - 1)

    def _blank(self, y):
        if self.bce:
            self.buffer[y] = StaticDefaultDict(
                self.cursor.attrs._replace(data=" "))

    def index(self):
        bottom = self._margins().bottom
        scrolls = self.cursor.y == bottom
        super().index()
        if scrolls:
            self._blank(bottom)

    def reverse_index(self):
        top = self._margins().top
        scrolls = self.cursor.y == top
        super().reverse_index()
        if scrolls:
            self._blank(top)

    def _scroll(self, count, up):
        top, bottom = self._margins()
        x, y = self.cursor.x, self.cursor.y
        for _ in range(max(count or 1, 1)):
            self.cursor.y = bottom if up else top
            self.index() if up else self.reverse_index()
        self.cursor.x, self.cursor.y = x, y

    def scroll_up(self, count=1, *_):
        self._scroll(count, True)

    def scroll_down(self, count=1, *_):
        self._scroll(count, False)


class Stream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, S="scroll_up", T="scroll_down")


def expected_style(attr):
    fg, bg = attr & 0x0F, (attr >> 4) & 0x07
    return CGA_NAMES[fg & 7], CGA_NAMES[bg], fg >= 8


def check_frame(screen, label, chars, attrs, cursor):
    for y in range(ROWS):
        line = screen.buffer[y]
        for x in range(screen.columns):
            got = line[x]
            if x < COLS:
                attr = int(attrs[y][2 * x:2 * x + 2], 16)
                want = (chars[y][x],) + expected_style(attr)
            else:  # past the screen: the terminal's own blank
                want = (" ", "default", "default", False)
            have = (got.data, got.fg, got.bg, got.bold)
            if have != want:
                return (f"frame {label}: row {y + 1} column {x + 1}: "
                        f"shows {have}, should show {want}")
    col, row, hidden = cursor
    have = (screen.cursor.x + 1, screen.cursor.y + 1, screen.cursor.hidden)
    if have != (col, row, hidden):
        return f"frame {label}: cursor {have}, should be {(col, row, hidden)}"
    return None


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    pos = 0

    def line():
        nonlocal pos
        end = data.index(b"\n", pos)
        text = data[pos:end].decode("utf-8")
        pos = end + 1
        return text

    _, cols, bce = line().split()
    screen = Terminal(int(cols), ROWS, bce == "1")
    stream = Stream(screen)
    frames = 0
    while pos < len(data):
        _, label, length = line().split()
        length = int(length)
        stream.feed(data[pos:pos + length])
        pos += length + 1
        chars = [line() for _ in range(ROWS)]
        attrs = [line() for _ in range(ROWS)]
        if any(len(c) != COLS for c in chars):
            print(f"frame {label}: a row is not {COLS} characters")
            return 2
        _, col, row, hidden = line().split()
        error = check_frame(screen, label, chars, attrs,
                            (int(col), int(row), hidden == "1"))
        if error:
            print(error)
            return 1
        frames += 1
    print(f"{frames} frames match")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
