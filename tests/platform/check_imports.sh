#!/usr/bin/env bash
# Fails when a DLL or exe in the given folder imports anything but system DLLs.
set -u
dir="$1"
allowed='^(kernel32|user32|gdi32|comctl32|ole32|oleaut32|advapi32|shell32|msvcrt|comdlg32|ws2_32|version|shlwapi|tambylib|corvane|tessik)\.dll$'
status=0
count=0
for f in "$dir"/*.dll "$dir"/*.exe; do
  [ -e "$f" ] || continue
  count=$((count + 1))
  while read -r dll; do
    lower=$(printf '%s' "$dll" | tr 'A-Z' 'a-z')
    if ! printf '%s' "$lower" | grep -Eq "$allowed"; then
      echo "$(basename "$f") imports $dll"
      status=1
    fi
  done < <(i686-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p')
done
[ "$count" -gt 0 ] || { echo "no binaries in $dir"; exit 1; }
[ $status -eq 0 ] && echo "$count binaries import system DLLs only"
exit $status
