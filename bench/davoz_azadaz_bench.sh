#!/bin/sh
# Davoz Azadaz in a real pseudo-terminal: the rhythm and cost of a slide,
# and CPU and output while the high-five table and the time-up screen
# twinkle (the time-up run plays a game left alone: about three minutes).
#
# Usage: PTYBENCH=path/to/ptybench.py sh bench/davoz_azadaz_bench.sh [KEYQUILL] [RUNS] [OUTDIR]
# Needs: python3.
set -eu
: "${PTYBENCH:?set PTYBENCH to the path of ptybench.py}"
keyquill=${1:-build/keyquill}
runs=${2:-3}
out=${3:-bench-results}
mkdir -p "$out"
here=$(dirname "$0")

echo "== slide: a fresh word pushed off (70 columns)" >&2
python3 "$here/slide_rhythm.py" "$keyquill" 5 | tee "$out/davoz-slide.txt" >&2

pb="python3 $PTYBENCH --runs $runs --count 0 --idle 10 --json"
to_menu='{Enter}{expect:Student name}BOB{Enter}{expect:Student.s Menu}'
to_table="$to_menu{Down}{Down}{Enter}{expect:HIGH FIVE}"

run() {  # name, ptybench arguments...
  name=$1; shift
  echo "== $name" >&2
  $pb "$@" > "$out/$name.txt" || true
  tail -n 1 "$out/$name.txt" > "$out/$name.json"
  sed '$d' "$out/$name.txt" >&2
}

# Idle while the high-five table twinkles.
run davoz-high-five --ready-regex 'Press Enter to begin' --setup "$to_table" \
  -- "$keyquill" /NT --no-sound

# A game left alone until its 30 ticks of 6 s are gone, the score box, and
# idle while the time-up screen twinkles.
run davoz-time-up --expect-timeout 240000 --ready-regex 'Press Enter to begin' \
  --setup "$to_table{Enter}{expect:Davoz Azadaz drill}{Enter}{expect:Your Davoz Azadaz score}{Enter}{expect:Your time is up}" \
  -- "$keyquill" /NT --no-sound

python3 "$(dirname "$PTYBENCH")/report.py" "$out"/davoz-*.json
