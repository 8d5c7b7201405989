#!/usr/bin/env bash
# Runs every benchmark executable (bench_*.exe) under the build tree's Wine wrapper,
# then lists the goals: each figure with a goal is printed on a line of its own,
#   NAME: min M, median D (goal: at most G, met)      (or "not met")
# Every benchmark runs even when one before it failed; the run then ends with exit code
# 1. A goal not met does not fail it.
set -euo pipefail
build="${1:-build}"
found=0
failed=()
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for exe in "$build"/bin/bench_*.exe; do
  [ -e "$exe" ] || continue
  found=1
  echo "== $(basename "$exe" .exe)"
  rc=0
  # The programs end their lines with CR LF.
  "$build/winerun.sh" "$exe" ${BENCH_ARGS:-} | tr -d '\r' | tee -a "$log" || rc=$?
  [ "$rc" -eq 0 ] || failed+=("$(basename "$exe" .exe) (exit code $rc)")
done
[ "$found" -eq 1 ] || { echo "no benchmarks built"; exit 0; }
figure='^[^ ].*: min [^,]*, median [^ ]* \(goal: at most [^,]*, (met|not met)\)$'
met=$(grep -E "$figure" "$log" | grep -c ', met)$' || true)
total=$(grep -cE "$figure" "$log" || true)
echo "== goals: $met of $total met"
grep -E "$figure" "$log" | grep ', not met)$' | sed 's/^/  not met: /' || true
for failure in "${failed[@]}"; do
  echo "== failed: $failure"
done
[ "${#failed[@]}" -eq 0 ]
