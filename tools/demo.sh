#!/usr/bin/env bash
# The main job on the sample client installation (until the host exists: the exports).
set -euo pipefail
build="${1:-build}"
for dll in "$build"/bin/*.dll; do
  echo "== $(basename "$dll")"
  i686-w64-mingw32-objdump -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p'
done
