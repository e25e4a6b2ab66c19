#!/bin/sh
# Checks that includes between the source folders point one way only:
#   shell -> activities -> screen -> state -> kit -> host interface
# Only the shell (and main.cpp) may include shell headers, only the hosts
# (and main.cpp) host headers, and the lower layers nothing above them.
cd "$(dirname "$0")/../src" || exit 2
status=0

# forbid FOLDER PATTERN: no file under FOLDER includes a header matching PATTERN
forbid() {
  hits=$(grep -rnE "#include \"($2)/" "$1" 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "$1 must not include $2 headers:"
    echo "$hits"
    status=1
  fi
}

activities='drills|typing|davozazadaz|opentyping|keyboard|brochure'
for dir in */; do
  dir=${dir%/}
  [ "$dir" = shell ] || forbid "$dir" shell
  [ "$dir" = host ] || forbid "$dir" host
done
forbid kit "screen|state|$activities"
forbid state "screen|$activities"
forbid screen "$activities"
exit $status
