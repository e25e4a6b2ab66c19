#!/usr/bin/env python3
"""Keyquill beside gtypist where a student waits, as ratios of medians.

Each round runs every case once, in a pseudo-terminal of 80 x 25 with
TERM=xterm-256color, the start-ups first (after one start that is not
counted, so that every start follows a start) and then the drills, each
group in an order turned one place further every round, so that both
programs see the same machine load:

  start-up   spawn to the read after which the first full screen stands
             (a screen model follows the output and answers the
             terminal's queries); keyquill with default options and with
             --speech=screen --braille=off (the first frame of its title
             screen), gtypist in its lesson Q1 drill (gtypist -l _Q_R_L9).
  memory     VmHWM of the program 200 ms after that first screen, from the
             same runs.
  key echo   in a drill typed without a fault, from writing a printable key
             to the read that brings the key's echo back: keyquill in the
             first practice lines of ASDF.LSN (/NT --no-sound), gtypist in
             its drill; a raw `cat` as the floor of pty and harness. Each
             key goes after the answer to the last has been quiet for
             --quiet ms and a further --think ms have passed.

A round's echo figure is the median over its keys; each figure is then the
median over the rounds, and the ratio is keyquill's median over gtypist's.
Every figure includes the cost of this harness (a select wake-up and the
pty's hops): the floor row shows how much.

Usage: /usr/bin/python3 bench/gtypist_ratios.py [--rounds N] [--keys N]
           [--think MS] [--quiet MS] [--keyquill PATH] [--gtypist PATH]
           [--json FILE]
Nine rounds of 100 keys a drill take about six and a half minutes.
Needs: python3-pyte and gtypist (apt-get install python3-pyte gtypist).
"""
import argparse
import fcntl
import json
import os
import re
import select
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

try:
    import pyte
except ImportError:
    sys.exit("needs pyte: apt-get install python3-pyte, and run Debian's "
             "python3 (/usr/bin/python3)")

COLS, ROWS = 80, 25
GTYPIST_LESSONS = "/usr/share/gtypist/gtypist.typ"

# The ASDF drill lines keyquill shows first, each followed by the Enter that
# answers its result box.
KEYQUILL_DRILL = (
    "asdf asdf asdf asdf asdf asdf asdf\n"
    "fdsa fdsa fdsa fdsa fdsa fdsa fdsa\n"
    "a a a as as as a as a as a as a as\n"
    "fad fad fad add add add fad add fad\n"
    "sad sad sad dad dad dad sad dad sad\n")

# Escape sequences, removed before looking for an echoed character.
ESCAPES = re.compile(
    rb"\x1b\[[0-?]*[ -/]*[@-~]"        # CSI
    rb"|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)"  # OSC
    rb"|\x1b[()*+][0-~]"               # character set designation
    rb"|\x1b[ -~]")                    # any other two-byte sequence


class AnsweringScreen(pyte.Screen):
    """A screen model that answers the terminal queries a program sends
    (device attributes, cursor position), as a terminal would."""

    def __init__(self, fd):
        super().__init__(COLS, ROWS)
        self.fd = fd

    def write_process_input(self, data):
        os.write(self.fd, data.encode())


class Session:
    """One program in a fresh pseudo-terminal of its own."""

    def __init__(self, argv, home):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ,
                    struct.pack("HHHH", ROWS, COLS, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", HOME=home,
                   COLUMNS=str(COLS), LINES=str(ROWS))
        self.start = time.monotonic()
        pid = os.fork()
        if pid == 0:
            os.close(master)
            os.login_tty(slave)
            os.chdir(home)
            try:
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)
        self.pid, self.fd = pid, master
        self.screen = AnsweringScreen(master)
        self.stream = pyte.ByteStream(self.screen)

    def read(self, timeout):
        """One read: (time it returned, bytes); (None, b"") on timeout."""
        r, _, _ = select.select([self.fd], [], [], max(timeout, 0))
        if not r:
            return None, b""
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        now = time.monotonic()
        if not data:
            raise RuntimeError("the program ended")
        self.stream.feed(data)
        return now, data

    def text(self):
        return "\n".join(line.rstrip() for line in self.screen.display)

    def until_screen(self, pattern, timeout=10.0):
        """Reads until the screen matches; the time of the read that did."""
        rx = re.compile(pattern, re.S)
        if rx.search(self.text()):
            return time.monotonic()
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            t, _ = self.read(end - time.monotonic())
            if t is not None and rx.search(self.text()):
                return t
        raise RuntimeError("the screen never showed %r:\n%s"
                           % (pattern, self.text()))

    def for_ms(self, ms):
        end = time.monotonic() + ms / 1000
        while time.monotonic() < end:
            self.read(end - time.monotonic())

    def quiet(self, ms, limit_ms=2000):
        """Reads until nothing has come for `ms` (or `limit_ms` passed)."""
        end = time.monotonic() + limit_ms / 1000
        while time.monotonic() < end:
            t, _ = self.read(ms / 1000)
            if t is None:
                return

    def send(self, keys):
        os.write(self.fd, keys.encode().replace(b"\n", b"\r"))

    def echo_ms(self, key, timeout_ms=1000):
        """Sends a printable key; ms until a read brings it back."""
        sent = time.monotonic()
        os.write(self.fd, key.encode())
        end = sent + timeout_ms / 1000
        want = key.encode()
        while time.monotonic() < end:
            t, data = self.read(end - time.monotonic())
            if t is not None and want in ESCAPES.sub(b"", data):
                return (t - sent) * 1000
        return None

    def vm_hwm_kib(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return None

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
            for _ in range(100):
                if os.waitpid(self.pid, os.WNOHANG)[0]:
                    break
                time.sleep(0.01)
            else:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(self.fd)


def start_up(argv, ready):
    """Start-up to the first full screen, and VmHWM just after it."""
    def run(home):
        s = Session(argv, home)
        try:
            ready_at = s.until_screen(ready)
            s.for_ms(200)
            return {"start_ms": (ready_at - s.start) * 1000,
                    "hwm_kib": s.vm_hwm_kib()}
        finally:
            s.close()
    return run


def key_echo(argv, ready, setup, text, keys, think_ms, quiet_ms):
    """The median echo time of the printable keys among the first `keys`
    keys of `text`, typed after the setup steps."""
    def run(home):
        s = Session(argv, home)
        try:
            s.until_screen(ready)
            for keys_sent, expect in setup:
                s.send(keys_sent)
                s.until_screen(expect)
            s.quiet(300)
            times = []
            for i in range(keys):
                key = text[i]
                s.for_ms(think_ms)
                if key.isprintable() and not key.isspace():
                    ms = s.echo_ms(key)
                    if ms is None:
                        raise RuntimeError("no echo of %r:\n%s" % (key, s.text()))
                    times.append(ms)
                else:
                    s.send(key)
                s.quiet(quiet_ms)
            return {"echo_ms": statistics.median(times)}
        finally:
            s.close()
    return run


def gtypist_drill():
    """The text of gtypist's drill _Q_R_L9, one line per model line."""
    lines, inside = [], False
    with open(GTYPIST_LESSONS, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\n")
            if line == "*:_Q_R_L9":
                inside = True
            elif inside and line[:2] in ("D:", " :"):
                lines.append(line[2:])
            elif inside:
                break
    return "".join(l + "\n" for l in lines)


def cases(args):
    kq, gt = args.keyquill, args.gtypist
    typing = (args.keys, args.think, args.quiet)
    to_drill = [
        ("\n", r"Student name"), ("BOB\n", r"Student.s Menu"),
        ("\n", r"ASDF"), ("\n", r"Escape to exit"), ("\n", r"asdf asdf"),
    ]
    # The title screen's first frame paints the whole screen, with the top
    # of the logo rising from the bottom rows; gtypist's drill stands
    # whole once its last model line is there.
    title = "\u2588  \u2588 \u2588\u2588\u2588\u2588 \u2588  \u2588"
    gt_ready = r"Dad is jaded"
    return {
        "start-up, default options": {
            "keyquill": start_up([kq], title),
            "gtypist": start_up([gt, "-l", "_Q_R_L9"], gt_ready)},
        "start-up, --speech=screen --braille=off": {
            "keyquill": start_up([kq, "--speech=screen", "--braille=off"],
                                 title),
            "gtypist": start_up([gt, "-l", "_Q_R_L9"], gt_ready)},
        "drill key to echo": {
            "keyquill": key_echo([kq, "/NT", "--no-sound"],
                                 r"Press Enter to begin", to_drill,
                                 KEYQUILL_DRILL, *typing),
            "gtypist": key_echo([gt, "-l", "_Q_R_L9"], gt_ready, [],
                                gtypist_drill(), *typing),
            "floor (cat)": key_echo(
                ["sh", "-c", "stty raw -echo; printf ready; exec cat"],
                r"ready", [], gtypist_drill(), *typing)},
    }


# The figures reported: (title, case, figure, unit).
FIGURES = [
    ("start-up to the first screen, default options",
     "start-up, default options", "start_ms", "ms"),
    ("start-up, --speech=screen --braille=off",
     "start-up, --speech=screen --braille=off", "start_ms", "ms"),
    ("VmHWM at the first screen, default options",
     "start-up, default options", "hwm_kib", "KiB"),
    ("drill key to echo, median", "drill key to echo", "echo_ms", "ms"),
]


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--rounds", type=int, default=9)
    p.add_argument("--keys", type=int, default=100,
                   help="keys typed in each drill run (at most 177)")
    p.add_argument("--think", type=int, default=100,
                   help="ms between the end of one key's answer and the next key")
    p.add_argument("--quiet", type=int, default=30,
                   help="ms of silence that ends a key's answer")
    p.add_argument("--keyquill", default="build/keyquill")
    p.add_argument("--gtypist", default="gtypist")
    p.add_argument("--json", help="also write the figures here")
    args = p.parse_args()
    # Typed past their ends, the drills would end or go wrong.
    most = min(len(KEYQUILL_DRILL), len(gtypist_drill()))
    if not 1 <= args.keys <= most:
        p.error("--keys must be from 1 to %d" % most)
    args.keyquill = os.path.abspath(args.keyquill)

    started = time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime())
    load = os.getloadavg()[0]
    runs = [(c, prog, fn) for c, progs in cases(args).items()
            for prog, fn in progs.items()]
    # A start right after a drill's run of several seconds takes longer
    # than one right after another start (by 0.2 to 0.5 ms here): the
    # start-ups go together, after a start that is not counted, so that
    # each follows a start; the drills go together after them.
    startups = [run for run in runs if run[0].startswith("start-up")]
    drills = [run for run in runs if run not in startups]
    results = {}  # (case, program) -> list of per-round dicts

    def one(fn):
        # A home and working folder of its own: nothing a run saves (a
        # student's record) changes the next.
        with tempfile.TemporaryDirectory() as home:
            return fn(home)
    for r in range(args.rounds):
        one(startups[r % len(startups)][2])
        for group in (startups, drills):
            turn = r % len(group)
            for c, prog, fn in group[turn:] + group[:turn]:
                results.setdefault((c, prog), []).append(one(fn))
        print("round %d of %d done" % (r + 1, args.rounds), file=sys.stderr)

    report = {"started": started, "keyquill": args.keyquill,
              "rounds": args.rounds, "keys": args.keys,
              "load_average_at_start": load, "figures": []}
    print("%s, %d rounds, %d keys a drill, load average %.2f at the start"
          % (started, args.rounds, args.keys, load))
    print("%-48s %10s %10s %8s" % ("figure (median of rounds)", "keyquill",
                                   "gtypist", "ratio"))
    for title, c, fig, unit in FIGURES:
        med = {prog: statistics.median(x[fig] for x in results[(c, prog)])
               for prog in ("keyquill", "gtypist")}
        ratio = med["keyquill"] / med["gtypist"]
        print("%-48s %10.3f %10.3f %8.3f  (%s)"
              % (title, med["keyquill"], med["gtypist"], ratio, unit))
        report["figures"].append({"figure": title, "unit": unit, **med,
                                  "ratio": ratio})
    floor = statistics.median(x["echo_ms"]
                              for x in results[("drill key to echo",
                                                "floor (cat)")])
    print("%-48s %10.3f  (ms, raw cat: pty and harness alone)"
          % ("key to echo floor", floor))
    report["echo_floor_ms"] = floor
    if args.json:
        with open(args.json, "w") as f:
            json.dump(report, f)
            f.write("\n")


if __name__ == "__main__":
    main()
