#!/bin/sh
# Fails when the program links C++ streams or locales. Linked into the
# program they would bring the whole locale machinery with them (time,
# money and number facets for every character type), about half of its
# code and a good part of its resident memory, for a program that
# formats its text itself.
# Usage: sh tools/check-no-streams.sh path/to/keyquill
set -eu
program=$1
found=$(nm -C "$program" |
  grep -E 'std::(locale|ios_base|basic_(i|o|io|if|of|f|istring|ostring|string)stream)' |
  head -n 5) || true
if [ -n "$found" ]; then
  echo "$program links C++ streams or locales, for instance:" >&2
  echo "$found" >&2
  exit 1
fi
