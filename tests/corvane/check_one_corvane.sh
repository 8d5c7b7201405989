#!/usr/bin/env bash
# Fails when a program or DLL both imports Corvane.dll and holds a copy of Corvane's
# own code (a function or variable that Corvane's library defines, not an import
# thunk), which would give its process two entry point tables, service resource
# registries, error states and bitmap caches. Lists the programs that link Corvane in.
set -u
dir="$1"
core="$2"
nm=i686-w64-mingw32-nm
defined() { "$nm" -g --defined-only "$1" 2>/dev/null | awk '$2 == "T" || $2 == "D" || $2 == "B" {print $3}' | sort -u; }
# Every DLL has an entry point of that name.
core_symbols=$(defined "$core" | grep -v '^_DllMain@12$')
[ -n "$core_symbols" ] || { echo "no symbols in $core"; exit 1; }
status=0
linked_in=()
for f in "$dir"/*.exe "$dir"/*.dll; do
  [ -e "$f" ] || continue
  name=$(basename "$f")
  [ "$name" = Corvane.dll ] && continue
  symbols=$("$nm" -g --defined-only "$f" 2>/dev/null | awk '{print $3}' | sort -u)
  thunks=$(printf '%s\n' "$symbols" | sed -n 's/^__imp_//p' | sort -u)
  copies=$(comm -12 <(printf '%s\n' "$symbols") <(printf '%s\n' "$core_symbols") | comm -23 - <(printf '%s\n' "$thunks") | wc -l)
  [ "$copies" -gt 0 ] || continue
  linked_in+=("$name")
  if i686-w64-mingw32-objdump -p "$f" | grep -qi 'DLL Name: Corvane\.dll'; then
    echo "$name imports Corvane.dll and holds $copies of Corvane's own symbols"
    status=1
  fi
done
[ $status -eq 0 ] && echo "one Corvane per program; linked in: ${linked_in[*]:-none}"
exit $status
