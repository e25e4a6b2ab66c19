#!/bin/sh
# Key to screen in a browser page against key to first byte in a terminal,
# for the same keys in one run: menu keys (Down and Up in turn) and a drill
# typed correctly (the first practice lines of ASDF.LSN, each result box
# answered with Enter). The page's figures come from headless Chromium over
# loopback (web_bench.js); the terminal's from ptybench, as program_bench.sh
# measures them.
#
# Usage: PTYBENCH=path/to/ptybench.py sh bench/web_bench.sh [KEYQUILL] [OUTDIR]
# Needs: python3, node, chromium and the npm packages of tests/web (make test
# installs them).
set -eu
: "${PTYBENCH:?set PTYBENCH to the path of ptybench.py}"
keyquill=${1:-build/keyquill}
out=${2:-bench-results}
here=$(dirname "$0")
mkdir -p "$out"

NODE_PATH="$here/../tests/web/node_modules" node "$here/web_bench.js" "$keyquill" 200 \
  | tee "$out/web.json"

to_menu='{Enter}{expect:Student name}BOB{Enter}{expect:Student.s Menu}'
drill_lines='asdf asdf asdf asdf asdf asdf asdf
fdsa fdsa fdsa fdsa fdsa fdsa fdsa
a a a as as as a as a as a as a as
fad fad fad add add add fad add fad
sad sad sad dad dad dad sad dad sad
'
pb="python3 $PTYBENCH --runs 1 --think 100 --quiet 30 --idle 0 --json-only"
$pb --count 200 --ready-regex 'Press Enter to begin' --setup "$to_menu" \
  --keys '{Down}{Up}' -- "$keyquill" /NT --no-sound > "$out/terminal-menu.json"
$pb --count 177 --ready-regex 'Press Enter to begin' \
  --setup "$to_menu{Enter}{expect:ASDF}{Enter}{expect:Escape to exit}{Enter}{expect:asdf asdf}{quiet:300}" \
  --text "$drill_lines" -- "$keyquill" /NT --no-sound > "$out/terminal-drill.json"

python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
web = {}
for line in open(f"{out}/web.json"):
    row = json.loads(line)
    web[row["name"]] = row
def terminal(name):
    lines = open(f"{out}/terminal-{name}.json").read().strip().splitlines()
    return json.loads(lines[-1])["runs"][0]
print(f"{'keys':<8}{'page median':>12}{'page p99':>10}{'term median':>13}"
      f"{'term p99':>10}{'page B/key':>12}{'term B/key':>12}")
for name in ("menu", "drill"):
    w, t = web[f"web-{name}"], terminal(name)
    term_bytes = t["bytes_keys_total"] / t["keys_sent"]
    print(f"{name:<8}{w['median_ms']:>12.3f}{w['p99_ms']:>10.3f}"
          f"{t['key_first_ms_p50']:>13.3f}{t['key_first_ms_p99']:>10.3f}"
          f"{w['bytes_per_key']:>12.1f}{term_bytes:>12.1f}")
PY
