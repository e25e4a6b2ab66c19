#!/bin/sh
# Installs the named Debian packages that are missing. As root it runs
# apt-get; otherwise it prints the exact command and fails.
missing=""
for pkg in "$@"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $pkg" ;;
  esac
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "Installing:$missing"
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
else
  echo "Missing packages:$missing"
  echo "Run: sudo apt-get update && sudo apt-get install -y --no-install-recommends$missing"
  exit 1
fi
