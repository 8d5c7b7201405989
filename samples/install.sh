#!/usr/bin/env bash
# Installs the sample client into the Wine prefix named by TAMBY_WINEPREFIX: sheethost
# install-client --samples, which lists the servers of manifest.txt and builds each of its
# files with tambymkdb (from BUILD/samples, the build's copy of this folder).
#   samples/install.sh BUILD CLIENT     e.g. samples/install.sh build 'C:\Tamby'
# CLIENT is a Windows folder of that prefix. Prints what it installed and built.
# Programs run through BUILD/winerun.sh, or through the command (or exported shell
# function) named by TAMBY_WINE_RUN.
set -euo pipefail

build="$(cd "$1" && pwd)"
client="$2"
: "${TAMBY_WINEPREFIX:?set TAMBY_WINEPREFIX to the prefix to install into}"

run() { "${TAMBY_WINE_RUN:-$build/winerun.sh}" "$@"; }

run "$build/bin/sheethost.exe" install-client "$client" --samples
