#!/bin/sh
# A classroom on one server: 30, 100, 300 and 1,000 web sessions at once, each
# typing a drill at 8 keys a second with a wrong key now and then, over
# loopback. Prints one JSON line per class size and a table: key to screen
# (median, p99, max ms), the machine's CPU, PSS per session, a new
# session's start to first screen, keys sent and keys lost. Ends non-zero
# when a key was lost. What it measures and how: bench/load/load_bench.js.
#
# Usage: sh bench/load_bench.sh [KEYQUILL] [--sessions=30,100,300,1000]
#          [--seconds=60] [--rate=8] [--wrong-every=20] [--probes=5]
#          [--drivers=4] [--together]
# Needs: node and npm (the ws package, locked in bench/load).
set -eu
here=$(dirname "$0")
keyquill=build/keyquill
case "${1:-}" in --*|'') ;; *) keyquill=$1; shift ;; esac
[ -d "$here/load/node_modules/ws" ] ||
  (cd "$here/load" && npm ci --no-audit --no-fund --loglevel=error)
# One socket each way per session, with room to spare.
ulimit -n 4096 2>/dev/null || true
exec node "$here/load/load_bench.js" "$keyquill" "$@"
