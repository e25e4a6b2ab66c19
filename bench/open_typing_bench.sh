#!/bin/sh
# Open Typing figures of keyquill, measured with ptybench:
#  - idle in the work area, where the status line on row 24 is refreshed
#    every 300 ms: CPU and the bytes that reach the terminal (only the cells
#    that changed, the time left once a second);
#  - keystroke latency in Open Typing beside a drill's, the two measured in
#    turn in the same run so that both see the same machine load.
# Each measurement stays well inside Open Typing's 30 seconds.
#
# Usage: PTYBENCH=path/to/ptybench.py sh bench/open_typing_bench.sh [KEYQUILL] [ROUNDS] [OUTDIR]
# Needs: python3. Writes OUTDIR/NAME.txt (ptybench's table), OUTDIR/NAME.json
# (its JSON lines, one per round) and OUTDIR/NAME.rec.* (what the idle run
# wrote, for a look at the bytes).
set -eu
: "${PTYBENCH:?set PTYBENCH to the path of ptybench.py}"
keyquill=${1:-build/keyquill}
rounds=${2:-3}
out=${3:-bench-results}
mkdir -p "$out"
pb="python3 $PTYBENCH"
common="--think 100 --quiet 30 --json"

to_menu='{Enter}{expect:Student name}BOB{Enter}{expect:Student.s Menu}'
to_typing="$to_menu{Down}{Down}{Down}{Enter}{expect:Open Typing for}{Enter}{expect:Chars.used}"
to_drill="$to_menu{Enter}{expect:ASDF}{Enter}{expect:Escape to exit}{Enter}{expect:asdf asdf}{quiet:300}"

# The drill's first practice lines typed right, each line's result box
# answered with Enter (as in program_bench.sh); Open Typing gets plain words.
drill_text='asdf asdf asdf asdf asdf asdf asdf
fdsa fdsa fdsa fdsa fdsa fdsa fdsa
a a a as as as a as a as a as a as
fad fad fad add add add fad add fad
'
free_text='the quick brown fox jumps over the lazy dog '

run() {  # name, ptybench arguments...
  name=$1; shift
  echo "== $name" >&2
  $pb $common "$@" > "$out/$name.round.txt" || true
  cat "$out/$name.round.txt" >> "$out/$name.txt"
  tail -n 1 "$out/$name.round.txt" >> "$out/$name.json"
  sed '$d' "$out/$name.round.txt" >&2
  rm -f "$out/$name.round.txt"
}

rm -f "$out"/opentyping-*.txt "$out"/opentyping-*.json "$out"/drill-keys.*
# Idle in the work area: 10 s without a key (the idle beep is silent here).
run opentyping-idle --count 0 --idle 10 --ready-regex 'Press Enter to begin' \
  --setup "$to_typing" --record "$out/opentyping-idle.rec" \
  -- "$keyquill" /NT --no-sound

i=1
while [ "$i" -le "$rounds" ]; do
  run drill-keys --count 120 --idle 0 --ready-regex 'Press Enter to begin' \
    --setup "$to_drill" --text "$drill_text" -- "$keyquill" /NT --no-sound
  run opentyping-keys --count 120 --idle 0 --ready-regex 'Press Enter to begin' \
    --setup "$to_typing" --text "$free_text" -- "$keyquill" /NT --no-sound
  i=$((i + 1))
done

python3 - "$out" <<'PY'
import json, statistics, sys
out = sys.argv[1]
def rounds(name):
    with open(f"{out}/{name}.json") as f:
        return [json.loads(l)["runs"][0] for l in f if l.startswith("{")]
idle = rounds("opentyping-idle")[0]
print(f"Open Typing idle: CPU {idle['idle_cpu_pct_sched']} % (schedstat), "
      f"{idle['idle_cpu_pct']} % (ticks), {idle['idle_bytes_per_s']} bytes/s, "
      f"{idle['idle_bursts_per_s']} bursts/s, {idle['idle_wakeups_per_s']} wake-ups/s")
for name in ("drill-keys", "opentyping-keys"):
    rs = [r for r in rounds(name) if "key_first_ms_p50" in r]
    med = lambda k: statistics.median(r[k] for r in rs)
    print(f"{name}: key to first byte {med('key_first_ms_p50')} ms, "
          f"to echo {med('key_echo_ms_p50')} ms, p90 {med('key_first_ms_p90')} ms, "
          f"{med('bytes_per_key_p50')} bytes per key (median of {len(rs)} rounds' medians)")
PY
