#!/bin/sh
# Whole-program figures of keyquill, measured with ptybench in one run beside
# gtypist (Debian's terminal typing tutor) and a raw `cat`, so that the
# figures can be compared on a shared, noisy machine.
#
# Usage: PTYBENCH=path/to/ptybench.py sh bench/program_bench.sh [KEYQUILL] [RUNS] [OUTDIR]
# Needs: python3, gtypist (apt-get install gtypist).
# Writes OUTDIR/NAME.txt (ptybench's table) and OUTDIR/NAME.json (one line).
set -eu
: "${PTYBENCH:?set PTYBENCH to the path of ptybench.py}"
keyquill=${1:-build/keyquill}
runs=${2:-3}
out=${3:-bench-results}
mkdir -p "$out"
pb="python3 $PTYBENCH"
common="--runs $runs --think 100 --quiet 30 --json"

run() {  # name, ptybench arguments...
  name=$1; shift
  echo "== $name" >&2
  $pb $common "$@" > "$out/$name.txt" || true
  tail -n 1 "$out/$name.txt" > "$out/$name.json"
  sed '$d' "$out/$name.txt" >&2
}

# The drill text gtypist is measured with (its own lesson Q1 drill).
drill=$(mktemp)
trap 'rm -f "$drill"' EXIT
sed -n '/^\*:_Q_R_L9$/,/^$/p' /usr/share/gtypist/gtypist.typ | sed -n 's/^[D ]://p' > "$drill"

to_menu='{Enter}{expect:Student name}BOB{Enter}{expect:Student.s Menu}'

# Floor: a C program echoing raw bytes.
run floor-cat-raw --count 200 --idle 0 --ready-regex ready --text-file "$drill" \
  -- sh -c 'stty raw -echo; printf ready; exec cat'

# gtypist in its drill: key latency and bytes per key; idle output.
run gtypist --count 200 --idle 10 --ready-regex 'Dad is jaded' --check 'Dad is jaded' \
  --text-file "$drill" -- gtypist -l _Q_R_L9

# Start-up to the demonstration notice with /NT, and idle at the notice.
run keyquill-notice --count 0 --idle 10 --ready-regex 'Press Enter to begin' \
  -- "$keyquill" /NT --no-sound

# Menu keys: Down and Up in turn; idle at the menu first.
run keyquill-menu --count 200 --idle 10 --ready-regex 'Press Enter to begin' \
  --setup "$to_menu" --keys '{Down}{Up}' -- "$keyquill" /NT --no-sound

# A lone Escape at the menu (answered by the exit question) and N back.
run keyquill-escape --count 40 --idle 0 --ready-regex 'Press Enter to begin' \
  --setup "$to_menu" --keys '{Esc}n' -- "$keyquill" /NT --no-sound

# Idle while a message box waits (the exit question).
run keyquill-messagebox --count 0 --idle 10 --ready-regex 'Press Enter to begin' \
  --setup "$to_menu{Esc}{expect:Exit Student}" -- "$keyquill" /NT --no-sound

# Idle while the title twinkles.
run keyquill-title --count 0 --idle 10 --ready-regex 'Press Enter to continue' \
  -- "$keyquill" --no-sound

# A drill typed correctly: the first practice lines of ASDF.LSN, each line's
# result box answered with Enter: 177 keys, all of them right (a wrong key
# is answered only after its 50 ms error beep).
drill_lines='asdf asdf asdf asdf asdf asdf asdf
fdsa fdsa fdsa fdsa fdsa fdsa fdsa
a a a as as as a as a as a as a as
fad fad fad add add add fad add fad
sad sad sad dad dad dad sad dad sad
'
run keyquill-drill --count 177 --idle 10 --ready-regex 'Press Enter to begin' \
  --setup "$to_menu{Enter}{expect:ASDF}{Enter}{expect:Escape to exit}{Enter}{expect:asdf asdf}{quiet:300}" \
  --text "$drill_lines" -- "$keyquill" /NT --no-sound

# Learn the Keyboard, beside the menu keys above: letters named on the
# panel (each name scrolls it once it is full), and a key the table does
# not know (an accented letter, as xterm sends Alt-a), named after its 50 ms
# click: ten of them, before the panel is full, since more of the same name
# would scroll it without changing what the terminal shows.
to_learn="$to_menu{Down*4}{Enter}{expect:Escape twice to exit}"
run keyquill-learn --count 200 --idle 10 --ready-regex 'Press Enter to begin' \
  --setup "$to_learn" --text 'abcdefghijklmnopqrstuvwxyz' -- "$keyquill" /NT --no-sound
run keyquill-learn-unknown --count 10 --idle 0 --ready-regex 'Press Enter to begin' \
  --setup "$to_learn" --keys '{hex:c3a1}' -- "$keyquill" /NT --no-sound

python3 "$(dirname "$PTYBENCH")/report.py" "$out"/*.json
