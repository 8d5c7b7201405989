#!/usr/bin/env bash
# Takes the release package as a host developer does: unpacked into an empty folder,
# used from there only.
#   package_test.sh sample ZIP BUILD EXPECTED_CSV
#       checks SHA256SUMS, installs the stand-in client, builds a sample database and
#       imports a view with the package's sheethost; the CSV must be EXPECTED_CSV
#   package_test.sh link ZIP BUILD CC DLLTOOL SOURCE_DIR
#       links linkhost.c against the package's import library of Tessik, and against
#       one made from the package's Tessik.def, and imports a view with each
#   package_test.sh readme ZIP BUILD SOURCE_DIR
#       follows the package's README as printed in a fresh Wine prefix with no graphics
#       driver set and no display: the five commands, the browse hint (before and after
#       choosing the null driver as it says), views, and its link recipe with linkhost.c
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
readme)
  source="$1"
  readme="$package/README.md"
  # As a user's own Wine: a prefix made by wineboot alone, no display.
  export WINEPREFIX="$work/prefix" WINEARCH=win32 LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset DISPLAY WAYLAND_DISPLAY
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  wineboot -i </dev/null >"$work/wineboot.log" 2>&1 || true
  if wine reg query 'HKCU\Software\Wine\Drivers' /v Graphics </dev/null >/dev/null 2>&1; then
    fail "the fresh prefix has a graphics driver set"
  fi
  out="$work/out" err="$work/err"
  # A README line "bin\sample\PROGRAM ARGUMENT..." run under Wine, in the package's folder.
  run_line() {
    local words
    read -ra words <<<"$1"
    (cd "$package" && wine "${words[0]//\\//}.exe" "${words[@]:1}") </dev/null >"$out" 2>"$err"
  }
  expect() {  # LINE EXIT-CODE [TEXT-IN-OUTPUT]...
    local line="$1" code="$2" status=0 text
    shift 2
    run_line "$line" || status=$?
    [ "$status" -eq "$code" ] || fail "$line: exit code $status, not $code: $(cat "$out" "$err")"
    for text in "$@"; do
      grep -qF -- "$text" "$out" "$err" || fail "$line: no \"$text\" in: $(cat "$out" "$err")"
    done
  }
  mapfile -t lines < <(awk '/^```bat/ { inside = 1; next } /^```/ { inside = 0 } inside && /^bin\\sample\\/' "$readme")
  [ "${#lines[@]}" -eq 5 ] || fail "the README's command blocks have ${#lines[@]} sheethost and tambymkdb lines, not 5"
  grep -q "^tar -xf .*\.zip$" "$readme" && grep -q "^cd $(basename "$package")$" "$readme" ||
    fail "the README does not unpack the package and go into it"
  # The five commands (the first two are the unpacking above); no display, no driver.
  expect "${lines[0]}" 0 "installed the Tamby client"
  expect "${lines[1]}" 0
  expect "${lines[2]}" 0 'view "ByPerson": 7 columns, 10 rows' "unattended: message box" "Corvane.txt" \
    "unattended: pressing OK"
  [ -f "$package/Corvane.txt" ] || fail "no long-cell log in the current folder"
  # The browse hint: where no window can be made it says so, then works with the null
  # driver chosen as the README says.
  expect "${lines[3]}" 0 "built" "hr\\staff.tdb"
  expect "${lines[4]}" 3 "no window can be made"
  driver="$(awk '/^```sh/ { inside = 1; next } /^```/ { inside = 0 } inside && /^wine(server)? /' "$readme")"
  grep -q "reg add" <<<"$driver" || fail "the README does not say how to choose the null driver"
  (cd "$package" && eval "$driver") </dev/null >"$out" 2>&1 || fail "choosing the null driver failed: $(cat "$out")"
  expect "${lines[4]}" 0 'unattended: pressing OK on "' 'view "ByPerson": 7 columns'
  views="$(grep -o '`bin\\sample\\sheethost views [^`]*`' "$readme" | tr -d '`')"
  [ -n "$views" ] || fail "the README names no views command"
  expect "$views" 0 "担当者別  (alias ByPerson)" "空のビュー  (alias Empty)"
  # The link recipe as printed, with the test's host as myhost.c; no PATH names the client.
  recipe="$(grep '^i686-w64-mingw32-gcc ' "$readme")"
  [ -n "$recipe" ] || fail "the README has no link recipe"
  cp "$source/linkhost.c" "$package/myhost.c"
  (cd "$package" && eval "$recipe") || fail "the link recipe failed: $recipe"
  program="$(sed -n 's/.* -o \([^ ]*\).*/\1/p' <<<"$recipe")"
  ! i686-w64-mingw32-objdump -p "$package/$program" | grep -qi 'DLL Name: Tessik.dll' ||
    fail "$program imports Tessik.dll, which cannot start without TAMBYLIB.dll on PATH"
  expect "bin\\sample\\tambymkdb C:\\Tamby\\data\\prices.tdb $(windows_path "$source/fixtures/prices.json")" 0
  status=0
  (cd "$package" && env -u PATH /usr/bin/wine "$program" prices.tdb ByName) </dev/null >"$out" 2>"$err" || status=$?
  [ "$status" -eq 0 ] || fail "$program ended with $status: $(cat "$out" "$err")"
  tr -d '\r' <"$out" | diff -u "$source/fixtures/prices.expected" - || fail "$program: the range differs"
  ;;
*) fail "unknown mode $mode" ;;
esac
echo "package_test $mode: passed"
