#!/usr/bin/env bash
# Runs every benchmark executable (bench_*.exe) under the build tree's Wine wrapper,
# then lists the goals: each figure with a goal is printed on a line of its own,
#   NAME: min M, median D (goal: at most G, met)      (or "not met")
# A benchmark that fails ends the run with its exit code; a goal not met does not.
set -euo pipefail
build="${1:-build}"
found=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for exe in "$build"/bin/bench_*.exe; do
  [ -e "$exe" ] || continue
  found=1
  echo "== $(basename "$exe" .exe)"
  "$build/winerun.sh" "$exe" ${BENCH_ARGS:-} | tee -a "$log"
done
[ "$found" -eq 1 ] || { echo "no benchmarks built"; exit 0; }
figure='^[^ ].*: min [^,]*, median [^ ]* \(goal: at most [^,]*, (met|not met)\)$'
met=$(grep -E "$figure" "$log" | grep -c ', met)$' || true)
total=$(grep -cE "$figure" "$log" || true)
echo "== goals: $met of $total met"
grep -E "$figure" "$log" | grep ', not met)$' | sed 's/^/  not met: /' || true
