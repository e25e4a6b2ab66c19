#!/bin/sh
# Fails when the program links any of the server (Boost.Asio and
# Boost.Beast): in the terminal program they would be over half of its
# code, mapped by every run for nothing.
# Usage: sh tools/check-no-server.sh path/to/keyquill
set -eu
program=$1
found=$(nm -C "$program" | grep -E 'boost::' | head -n 5) || true
if [ -n "$found" ]; then
  echo "$program links the server's libraries, for instance:" >&2
  echo "$found" >&2
  exit 1
fi
