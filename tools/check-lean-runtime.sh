#!/bin/sh
# Fails when the program links the C++ runtime's name demangler or
# std::filesystem. The runtime's default terminate handler brings the
# demangler (about 45 KB), filesystem paths bring it pieces of the locale
# machinery; linked in, all of it is resident from the start, for a
# program that has its own terminate message and lists folders with
# opendir.
# Usage: sh tools/check-lean-runtime.sh path/to/keyquill
set -eu
program=$1
found=$(nm -C "$program" | grep -E '__cxa_demangle|std::filesystem' |
  head -n 5) || true
if [ -n "$found" ]; then
  echo "$program links the demangler or std::filesystem, for instance:" >&2
  echo "$found" >&2
  exit 1
fi
