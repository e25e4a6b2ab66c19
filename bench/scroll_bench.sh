#!/bin/sh
# What a scrolling screen costs the terminal, measured with ptybench for one
# or more builds of keyquill side by side, in turn within each round so that
# all of them see the same machine load:
#  - a new line (Enter) at the bottom of a full Open Typing work area, each
#    row of it 70 characters of text (its key latency is that of the
#    pasted lines and the Enter keys together);
#  - a letter typed on that bottom line;
#  - a name in a full Learn the Keyboard panel (each one scrolls it).
# For each: bytes per key and key latency, the median of the rounds'
# medians.
#
# Usage: PTYBENCH=path/to/ptybench.py sh bench/scroll_bench.sh [ROUNDS] [OUTDIR] KEYQUILL...
# Needs: python3. Writes OUTDIR/scroll-NAME-BUILD.json (ptybench's JSON
# lines, one per round), BUILD being the build's place in the list.
set -eu
: "${PTYBENCH:?set PTYBENCH to the path of ptybench.py}"
rounds=${1:-3}
out=${2:-bench-results}
if [ "$#" -ge 2 ]; then shift 2; else shift "$#"; fi
[ "$#" -gt 0 ] || set -- build/keyquill
mkdir -p "$out"
pb="python3 $PTYBENCH"
common="--think 100 --quiet 30 --idle 0 --json-only --ready-regex Press.Enter.to.begin"

to_menu='{Enter}{expect:Student name}BOB{Enter}{expect:Student.s Menu}'
to_typing="$to_menu{Down}{Down}{Down}{Enter}{expect:Open Typing for}{Enter}{expect:Chars.used}"
# Lines of 70 characters, each unlike the others: line N is a pangram turned
# N*7 characters round, numbered.
line() {
  python3 -c 'import sys
s = "the quick brown fox jumps over the lazy dog, pack my box with five dozen jugs "
n = int(sys.argv[1]); k = n * 7 % len(s)
print(("%02d " % n + (s[k:] + s[:k]))[:70], end="")' "$1"
}
# Twenty-four of them pasted at once fill the work area; the cursor waits
# at the start of the empty bottom row.
paste=""
i=1
while [ "$i" -le 24 ]; do
  paste="$paste$(line "$i")\r"
  i=$((i + 1))
done
full_area="$to_typing{raw:$paste}{quiet:500}"
# Measured: ten more lines, each pasted then ended with Enter, which scrolls.
new_lines=""
while [ "$i" -le 34 ]; do
  new_lines="$new_lines{raw:$(line "$i")}{Enter}"
  i=$((i + 1))
done
to_learn="$to_menu{Down*4}{Enter}{expect:Escape twice to exit}"
full_panel="${to_learn}abcdefghijkl{quiet:300}"
learn_keys='a{F5}7{Tab}{Home}{PgDn}z{Insert}/{Left}'

rm -f "$out"/scroll-*.json
round=1
while [ "$round" -le "$rounds" ]; do
  n=1
  for keyquill in "$@"; do
    echo "== round $round, build $n: $keyquill" >&2
    $pb $common --json-detail --count 20 --setup "$full_area" --keys "$new_lines" \
      -- "$keyquill" /NT --no-sound >> "$out/scroll-newline-$n.json" || true
    $pb $common --count 60 --setup "$full_area" --text 'abcdefghij' \
      -- "$keyquill" /NT --no-sound >> "$out/scroll-letter-$n.json" || true
    $pb $common --count 100 --setup "$full_panel" --keys "$learn_keys" \
      -- "$keyquill" /NT --no-sound >> "$out/scroll-learn-$n.json" || true
    n=$((n + 1))
  done
  round=$((round + 1))
done

python3 - "$out" "$@" <<'PY'
import json, statistics, sys
out, builds = sys.argv[1], sys.argv[2:]
def rounds(name, n):
    with open(f"{out}/scroll-{name}-{n}.json") as f:
        rs = [json.loads(l)["runs"][0] for l in f if l.startswith("{")]
    return [r for r in rs if "key_first_ms_p50" in r]
def enter_bytes(r):
    # Only the Enter keys of the new-line runs (the pasted lines between
    # them are not what is measured).
    d = r["detail"]
    return [b for l, b in zip(d["labels"], d["bytes"]) if l == "{Enter}"]
print("| measure | build | bytes per key (p50, max) | key to first byte p50 / p90 (ms) | rounds |")
print("|---|---|---|---|---|")
for name, label in (("newline", "new line at the bottom of a full Open Typing area"),
                    ("letter", "letter on that line"),
                    ("learn", "name in a full Learn the Keyboard panel")):
    for n, build in enumerate(builds, 1):
        rs = rounds(name, n)
        if not rs:
            print(f"| {label} | {build} | no result | | 0 |")
            continue
        med = lambda k: statistics.median(r[k] for r in rs)
        if name == "newline":
            b = [x for r in rs for x in enter_bytes(r)]
            bytes_ = f"{statistics.median(b)}, {max(b)}"
        else:
            bytes_ = f"{med('bytes_per_key_p50')}, {med('bytes_per_key_max')}"
        print(f"| {label} | {build} | {bytes_} "
              f"| {med('key_first_ms_p50')} / {med('key_first_ms_p90')} | {len(rs)} |")
PY
