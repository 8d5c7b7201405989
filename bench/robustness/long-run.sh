#!/usr/bin/env bash
# The robustness suite's long run: bench_robustness and bench_robustness_reader under
# Wine's heap checking, failed when any case found a problem or Wine reported a damaged
# heap. Registers a client in the build tree's prefix: do not run it beside the tests.
#
#   bench/robustness/long-run.sh [BUILD] [SEED] [CASES] [--only NAME,...]
set -euo pipefail
build="${1:-build}"
seed="${2:-$RANDOM}"
cases="${3:-5000}"
shift $(( $# < 3 ? $# : 3 ))
log="$build/robustness-long-$seed.log"
export TAMBY_WINEDEBUG="-all,err+heap,warn+heap"
status=0
: > "$log"
for program in bench_robustness bench_robustness_reader; do
  "$build/winerun.sh" "$build/bin/$program.exe" --seed "$seed" --cases "$cases" "$@" 2>&1 | tee -a "$log" || status=$?
done
if grep -q "err:heap" "$log"; then
  echo "long run: Wine reported a damaged heap (see $log)" >&2
  exit 1
fi
exit "$status"
