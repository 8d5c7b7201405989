#!/usr/bin/env bash
# Runs every benchmark executable (bench_*.exe) under the build tree's Wine wrapper.
set -euo pipefail
build="${1:-build}"
found=0
for exe in "$build"/bin/bench_*.exe; do
  [ -e "$exe" ] || continue
  found=1
  echo "== $(basename "$exe" .exe)"
  "$build/winerun.sh" "$exe" ${BENCH_ARGS:-}
done
[ "$found" -eq 1 ] || echo "no benchmarks built"
