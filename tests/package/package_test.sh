#!/usr/bin/env bash
# Takes the release package as a host developer does: unpacked into an empty folder,
# used from there only.
#   package_test.sh sample ZIP BUILD EXPECTED_CSV
#       checks SHA256SUMS, installs the stand-in client, builds a sample database and
#       imports a view with the package's sheethost; the CSV must be EXPECTED_CSV
#   package_test.sh link ZIP BUILD CC DLLTOOL SOURCE_DIR
#       links linkhost.c against the package's import library of Tessik, and against
#       one made from the package's Tessik.def, and imports a view with each
# BUILD gives the Wine wrapper (BUILD/winerun.sh) and the scratch folder.
set -euo pipefail

mode="$1" zip="$2" build="$3"
shift 3
work="$build/package-test/$mode"
run() { "$build/winerun.sh" "$@"; }
# A Unix path as the Windows side sees it (drive Z: is the root).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
fail() { echo "package_test: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
python3 -m zipfile -e "$zip" "$work/unpacked"
roots=("$work"/unpacked/*)
[ ${#roots[@]} -eq 1 ] && [ -d "${roots[0]}" ] || fail "the package holds more than one top folder"
package="${roots[0]}"
[ "$(basename "$package")" = "$(basename "$zip" .zip)" ] || fail "its folder is $(basename "$package")"

case "$mode" in
sample)
  expected="$1"
  (cd "$package" && sha256sum --check --quiet --strict SHA256SUMS) || fail "SHA256SUMS does not match"
  # A prefix of this test's own: installing the client writes HKLM.
  export TAMBY_WINEPREFIX="$build/wineprefix-package"
  client='C:\TambyPackage'
  cd "$package"
  run bin/sample/sheethost.exe install-client "$client" >/dev/null
  run bin/sample/tambymkdb.exe "$client\\data\\daily.tdb" 'samples\sales-daily.json'
  run bin/sample/sheethost.exe import --file daily.tdb --view ByPerson --csv byperson.csv --unattended \
    >/dev/null 2>"$work/import.err" || fail "the import failed: $(cat "$work/import.err")"
  cmp byperson.csv "$expected" || fail "the imported range differs from $expected"
  grep -q 'Corvane.txt' "$work/import.err" || fail "no long-cell warning: $(cat "$work/import.err")"
  ;;
link)
  cc="$1" dlltool="$2" source="$3"
  host="$work/host"
  mkdir -p "$host/data"
  # Tessik's import of TAMBYLIB.dll is resolved beside the program; the stand-in reads
  # tamby.ini beside itself.
  cp "$package/bin/Tessik.dll" "$package/bin/sample/TAMBYLIB.dll" "$host/"
  printf '[Tamby]\r\nDirectory=%s\r\n' "$(windows_path "$host/data")" >"$host/tamby.ini"
  run "$package/bin/sample/tambymkdb.exe" "$(windows_path "$host/data/prices.tdb")" \
    "$(windows_path "$source/fixtures/prices.json")"
  "$dlltool" -k -d "$package/lib/Tessik.def" -l "$work/libTessik-from-def.a"
  for import in "$package/lib/libTessik.dll.a" "$work/libTessik-from-def.a"; do
    name="$(basename "$import" .a)"
    program="$host/linkhost-$name.exe"
    "$cc" -std=c99 -Wall -Wextra -Werror -I"$package/include" "$source/linkhost.c" "$import" -static -o "$program"
    imports="$(i686-w64-mingw32-objdump -p "$program")"
    grep -q 'DLL Name: Tessik.dll' <<<"$imports" && grep -q 'MakeRangeFromView' <<<"$imports" ||
      fail "$name: the program does not import MakeRangeFromView from Tessik.dll"
    (cd "$host" && run "$program" prices.tdb ByName) | tr -d '\r' >"$work/$name.out" ||
      fail "$name: the import ended with $? ($(cat "$work/$name.out"))"
    diff -u "$source/fixtures/prices.expected" "$work/$name.out" || fail "$name: the range differs"
  done
  ;;
*) fail "unknown mode $mode" ;;
esac
echo "package_test $mode: passed"
