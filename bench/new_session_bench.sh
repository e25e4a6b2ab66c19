#!/bin/sh
# The cost of a new session, one at a time: a WebSocket's connect to the
# first screen, as the page opens it, median, p90 and max over N sessions,
# beside a bare WebSocket server in node that answers at once (the floor
# of the client and loopback). What it measures and how:
# bench/load/new_session.js.
#
# Usage: sh bench/new_session_bench.sh [KEYQUILL] [--sessions=200] [--label=TEXT]
# Needs: node and npm (the ws package, locked in bench/load).
set -eu
here=$(dirname "$0")
keyquill=build/keyquill
case "${1:-}" in --*|'') ;; *) keyquill=$1; shift ;; esac
[ -d "$here/load/node_modules/ws" ] ||
  (cd "$here/load" && npm ci --no-audit --no-fund --loglevel=error)
exec node "$here/load/new_session.js" "$keyquill" "$@"
