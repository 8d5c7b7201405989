#!/usr/bin/env bash
# Installs the sample client into the Wine prefix named by TAMBY_WINEPREFIX: sheethost
# install-client with the servers of manifest.txt, then tambymkdb for each of its files.
#   samples/install.sh BUILD CLIENT     e.g. samples/install.sh build 'C:\Tamby'
# CLIENT is a folder on drive C: of that prefix. Prints what it installed and built.
# Programs run through BUILD/winerun.sh, or through the command (or exported shell
# function) named by TAMBY_WINE_RUN.
set -euo pipefail

samples="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
client="$2"
: "${TAMBY_WINEPREFIX:?set TAMBY_WINEPREFIX to the prefix to install into}"
case "$client" in
  [Cc]:\\*) ;;
  *) echo "samples/install.sh: the client folder must be on drive C: ($client)" >&2; exit 2 ;;
esac
client_unix="$TAMBY_WINEPREFIX/drive_c/$(printf '%s' "${client:3}" | tr '\\' /)"

run() { "${TAMBY_WINE_RUN:-$build/winerun.sh}" "$@"; }
# A Unix path as the Windows side sees it (drive Z: is the root).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

servers=()
while read -r kind name _; do
  if [ "$kind" = server ]; then servers+=(--server "$name"); fi
done < "$samples/manifest.txt"
run "$build/bin/sheethost.exe" install-client "$client" "${servers[@]}"

while read -r kind source target; do
  [ "$kind" = file ] || continue
  mkdir -p "$(dirname "$client_unix/${target//\\//}")"
  run "$build/bin/tambymkdb.exe" "$client\\$target" "$(windows_path "$samples/$source")" >/dev/null
  printf 'built %-44s <- samples/%s\n' "$client\\$target" "$source"
done < "$samples/manifest.txt"
