#!/bin/sh
# Installs the named Debian packages that are missing. As root it runs
# apt-get; otherwise it prints the exact command and fails. A package that
# an installed one provides (npm within another build of nodejs) counts as
# there.
provided=$(dpkg-query -W -f='${db:Status-Abbrev} ${Provides}\n' 2>/dev/null |
  sed -n 's/^ii *//p' | tr ',' '\n' | sed 's/ *(.*//; s/^ *//')
missing=""
for pkg in "$@"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)
  case "$status" in
    *"install ok installed"*) ;;
    *)
      if ! printf '%s\n' "$provided" | grep -qx "$pkg"; then
        missing="$missing $pkg"
      fi
      ;;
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
