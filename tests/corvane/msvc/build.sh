#!/usr/bin/env bash
# Builds msvcbinding.exe as a program of the platform compiler's ABI would be built:
# clang for i686-pc-windows-msvc, no C runtime, linked by lld-link against import
# libraries of that ABI: one made from the built Corvane.dll's export table, one from
# kernel32.def.
#   build.sh SOURCE_ROOT CORVANE_DLL WORK_DIR OUTPUT_EXE
set -eu
root="$1" dll="$2" work="$3" exe="$4"
here="$root/tests/corvane/msvc"
mkdir -p "$work/sdk"
cp "$root/tools/exports/msvcsdk_windows.h" "$work/sdk/windows.h"
{
  echo "LIBRARY Corvane.dll"
  echo "EXPORTS"
  # Virtual tables are data; the rest are code.
  llvm-readobj --coff-exports "$dll" | sed -n 's/^ *Name: //p' |
    awk '{ print "    " $0 ($0 ~ /^\?\?_7/ ? " DATA" : "") }'
} > "$work/Corvane-exports.def"
llvm-dlltool -m i386 -d "$work/Corvane-exports.def" -l "$work/Corvane.lib"
llvm-dlltool -m i386 -k -d "$here/kernel32.def" -l "$work/kernel32.lib"
clang --target=i686-pc-windows-msvc -std=c++17 -O2 -fno-exceptions -fno-rtti -fno-stack-protector \
  -Wall -Wextra -Werror -I "$work/sdk" -I "$root" \
  -c "$here/msvcbinding.cpp" -o "$work/msvcbinding.obj"
lld-link -nologo -nodefaultlib -entry:BindingMain -subsystem:console -out:"$exe" \
  "$work/msvcbinding.obj" "$work/Corvane.lib" "$work/kernel32.lib"
