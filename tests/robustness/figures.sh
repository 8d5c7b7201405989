#!/bin/sh
# The robustness suite's figures: each of its test processes leaves one line
# "cases faults leaks refused" in FOLDER. clear empties FOLDER before a ctest run; print sums
# the lines after it into the suite's one line of figures (nothing when none ran).
set -eu
action="$1"
folder="$2"
case "$action" in
  clear)
    rm -rf "$folder"
    ;;
  print)
    [ -d "$folder" ] || exit 0
    cat "$folder"/*.txt 2>/dev/null | awk '
      NF == 4 { cases += $1; faults += $2; leaks += $3; refused += $4; runs++ }
      END { if (runs) printf "robustness: %d cases, %d faults injected, %d leaks, %d refused calls\n", cases, faults, leaks, refused }'
    ;;
  *)
    echo "usage: figures.sh clear|print FOLDER" >&2
    exit 2
    ;;
esac
