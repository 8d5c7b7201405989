#!/usr/bin/env bash
# make demo: the sample Tamby client installed in a Wine prefix of its own, its databases
# built from samples/*.json, then one unattended browse and import with sheethost, the
# way a spreadsheet would drive Corvane.dll and Tessik.dll.
#   tools/demo.sh [BUILD]     BUILD is the build folder (default: build)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-build}" && pwd)"
bin="$build/bin"
export TAMBY_WINEPREFIX="$build/demo-prefix"
client='C:\Tamby'
# Tessik logs long cells in the spreadsheet's work folder, here the current folder.
work="$build/demo-work"
view='担当者別'

for program in sheethost.exe tambymkdb.exe Corvane.dll Tessik.dll TAMBYLIB.dll; do
  if [ ! -f "$bin/$program" ]; then
    echo "demo: $bin/$program is missing; run make first" >&2
    exit 1
  fi
done

run() { "$build/winerun.sh" "$@"; }
# A Unix path as the Windows side sees it (drive Z: is the root).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
heading() { printf '\n\033[1m== %s\033[0m\n' "$*"; }
note() { printf '   %s\n' "$@"; }

heading "1. The sample client, installed in the demo prefix"
note "Corvane.dll finds the client through HKLM\\Software\\Pivra\\Tamby\\<version>;" \
     "sheethost.exe loads that client's TAMBYLIB.dll before Tessik.dll, as a spreadsheet would." \
     "(prefix: ${TAMBY_WINEPREFIX#$root/}; the first run creates it, which takes a few seconds)" ""
installed="$(bash "$root/samples/install.sh" "$build" "$client")"
printf '%s\n' "$installed" | grep -v '^  built ' | sed 's/^/   /'

heading "2. The sample databases, built from samples/*.json with tambymkdb"
printf '%s\n' "$installed" | sed -n 's/^  built  *\(.*\) <- .*[\\/]\([^\\/]*\)$/   built \1 <- samples\/\2/p'

heading "3. sheethost browse --view $view --unattended"
note "GetDBInfoFromDesktop (Corvane.dll) shows the workspace in its browse dialog. Unattended," \
     "sheethost presses OK on the database the dialog selects when it opens, prints every" \
     "message box instead of waiting for a person, then imports the view \"$view\" (by person)" \
     "of the chosen database with MakeRangeFromView, GetViewEntry and TermTessik (Tessik.dll)." ""
mkdir -p "$work"
rm -f "$work/Corvane.txt"
status=0
(cd "$work" && run "$bin/sheethost.exe" browse --view "$view" --xlsx "$(windows_path "$work/demo.xlsx")" \
   --csv "$(windows_path "$work/demo.csv")" \
   --unattended 2>&1) || status=$?
if [ "$status" -ne 0 ]; then
  echo "demo: sheethost browse ended with exit code $status" >&2
  exit "$status"
fi

heading "4. The long-cell log"
if [ -f "$work/Corvane.txt" ]; then
  note "One cell of the view is longer than 512 bytes: the range holds its first 512 bytes and" \
       "Tessik wrote the whole text, with its place in the range, to the log:" \
       "  ${work#$root/}/Corvane.txt" "" "It begins:"
  # The log is CP932 with CR LF lines; each line is shown cut to 44 characters.
  iconv -f cp932 -t utf-8 "$work/Corvane.txt" | tr -d '\r' | head -4 |
    LC_ALL=C.UTF-8 sed -E 's/^(.{44}).+/\1 .../; s/^/     | /'
else
  note "no long cell was logged (expected one in $work/Corvane.txt)"
fi
note "" "The range as a workbook, for a spreadsheet: ${work#$root/}/demo.xlsx" \
     "The range as CSV (UTF-8, text that a spreadsheet retypes): ${work#$root/}/demo.csv"

heading "Try it yourself"
note "TAMBY_WINEPREFIX=$TAMBY_WINEPREFIX \\" \
     "  ${build#$root/}/winerun.sh ${bin#$root/}/sheethost.exe import --server srv01 --file 'sales\\customers.tdb' --view 会社名順" \
     "More in README.md: the commands, the sample workspace, importing a database of your own."
