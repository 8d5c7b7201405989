#!/usr/bin/env bash
# Fails unless the given PE file imports from TAMBYLIB.dll, and only by ordinal.
set -u
file="$1"
listing=$(i686-w64-mingw32-objdump -p "$file" | awk '
  /DLL Name:/ { inside = (tolower($3) == "tambylib.dll"); next }
  inside && /^[ \t]*$/ { inside = 0 }
  inside && !/vma:/ { print }')
if [ -z "$listing" ]; then
  echo "$(basename "$file") imports nothing from TAMBYLIB.dll"
  exit 1
fi
named=$(printf '%s\n' "$listing" | grep -v '<none>' || true)
if [ -n "$named" ]; then
  echo "$(basename "$file") imports from TAMBYLIB.dll by name:"
  printf '%s\n' "$named"
  exit 1
fi
echo "$(basename "$file"): $(printf '%s\n' "$listing" | wc -l) imports from TAMBYLIB.dll, all by ordinal"
