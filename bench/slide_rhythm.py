#!/usr/bin/env python3
"""The rhythm of a Davoz Azadaz slide in a real pseudo-terminal.

Starts keyquill in an 80 x 25 pty, goes to the game's board on ASDF.LSN and
types the first word quickly, so that it is pushed off the board (70
columns, a 2 ms tone each). For every run it reports the wall time from the
echo of the word's last key to the frame that erases the lane marker (the
end of the slide), the number of frames and the bytes the terminal received
for them, per slide column.

Usage: python3 bench/slide_rhythm.py [KEYQUILL] [RUNS]
"""
import os
import pty
import re
import select
import signal
import statistics
import struct
import sys
import termios
import fcntl
import time

KEYQUILL = sys.argv[1] if len(sys.argv) > 1 else "build/keyquill"
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
# The marker erased at column 3 of lane 1: blanks written there (the
# renderer may put a colour change before them).
MARKER_ERASED = re.compile(rb"\x1b\[2;3H(\x1b\[[0-9;]*m)? {3}")


def spawn():
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.execvp(KEYQUILL, [KEYQUILL, "/NT", "--no-sound"])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


def read_until(fd, pattern, timeout):
    """Reads (time, bytes) chunks until `pattern` is in the output."""
    chunks, seen, end = [], b"", time.monotonic() + timeout
    while time.monotonic() < end:
        r, _, _ = select.select([fd], [], [], 0.05)
        if not r:
            continue
        data = os.read(fd, 65536)
        chunks.append((time.monotonic(), data))
        seen += data
        if pattern is not None and re.search(pattern, seen):
            return chunks
    if pattern is None:
        return chunks
    raise SystemExit("timed out waiting for %r" % pattern)


def quiet(fd, ms):
    """Reads until nothing comes for `ms`."""
    chunks = []
    while True:
        r, _, _ = select.select([fd], [], [], ms / 1000)
        if not r:
            return chunks
        chunks.append((time.monotonic(), os.read(fd, 65536)))


def one_run():
    pid, fd = spawn()
    try:
        read_until(fd, rb"Press Enter to begin", 10)
        os.write(fd, b"\r")
        read_until(fd, rb"Student name", 5)
        os.write(fd, b"ann\r")
        read_until(fd, rb"Quit", 5)
        quiet(fd, 200)
        os.write(fd, b"\x1b[B\x1b[B\r")  # Down, Down, Enter: the game
        read_until(fd, rb"HIGH FIVE", 5)
        read_until(fd, None, 0.2)  # it twinkles: never quiet
        os.write(fd, b"\r")
        read_until(fd, rb"Davoz Azadaz drill", 5)
        quiet(fd, 200)
        os.write(fd, b"\r")  # ASDF
        quiet(fd, 1500)      # the board, the batch, the announcement
        for ch in b"asd":
            os.write(fd, bytes([ch]))
            quiet(fd, 100)
        sent = time.monotonic()
        os.write(fd, b"f")
        chunks = quiet(fd, 300)
    finally:
        os.kill(pid, signal.SIGTERM)
        os.waitpid(pid, 0)
        os.close(fd)
    # The echo of f comes first; then one frame per slide column, each on
    # lane 1 (row 2); the frame that writes blanks over the marker at
    # column 3 ends the slide.
    start = chunks[0][0]
    end_time, slide_bytes, frames, sizes = None, 0, 0, []
    for t, d in chunks[1:]:
        slide_bytes += len(d)
        frames += 1
        if MARKER_ERASED.search(d):
            end_time = t
            break
        sizes.append(len(d))
    return {
        "echo_ms": (start - sent) * 1000,
        "slide_ms": (end_time - start) * 1000 if end_time else float("nan"),
        "reads": frames,
        "bytes_per_column": slide_bytes / 70,
        # The frames before the last, which also brings the next word's box.
        "frame_bytes": statistics.median(sizes) if sizes else 0,
        "frame_max": max(sizes) if sizes else 0,
        "last_frame": len(chunks[frames][1]),
    }


def main():
    results = [one_run() for _ in range(RUNS)]
    for i, r in enumerate(results, 1):
        print("run %d: slide %.1f ms, %d reads, %.1f bytes per column; a column's"
              " frame %d bytes (at most %d), the last with the next word %d"
              " (echo after %.1f ms)"
              % (i, r["slide_ms"], r["reads"], r["bytes_per_column"],
                 r["frame_bytes"], r["frame_max"], r["last_frame"], r["echo_ms"]))
    slides = [r["slide_ms"] for r in results]
    per_col = [r["bytes_per_column"] for r in results]
    print("median slide %.1f ms (min %.1f, max %.1f); median %.1f bytes per column"
          % (statistics.median(slides), min(slides), max(slides),
             statistics.median(per_col)))


if __name__ == "__main__":
    main()
