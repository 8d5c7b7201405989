#!/bin/sh
# The robustness suite's figures: each of its test processes leaves one line
# "cases faults leaks" in FOLDER. clear empties FOLDER before a ctest run; print sums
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
      NF == 3 { cases += $1; faults += $2; leaks += $3; runs++ }
      END { if (runs) printf "robustness: %d cases, %d faults injected, %d leaks\n", cases, faults, leaks }'
    ;;
  *)
    echo "usage: figures.sh clear|print FOLDER" >&2
    exit 2
    ;;
esac
