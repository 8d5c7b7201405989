#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine, and only what is
# missing: a second run with everything present returns within a second.
#   tools/bootstrap.sh                  build and test tools
#   tools/bootstrap.sh --screen         also Xvfb, ImageMagick, xdotool and Japanese fonts (screenshots)
#   tools/bootstrap.sh --spreadsheets   also LibreOffice Calc (headless) and Gnumeric, which
#                                       the read-back test of sheethost's workbooks uses
#                                       (large: some 70 packages, half a minute here)
set -euo pipefail

want_screen=0
want_spreadsheets=0
for option in "$@"; do
  case "$option" in
    --screen) want_screen=1 ;;
    --spreadsheets) want_spreadsheets=1 ;;
    *) echo "bootstrap: unknown option $option" >&2; exit 2 ;;
  esac
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# libz-mingw-w64-dev: zlib for the cross compiler (sheethost's workbooks).
# python3: the release package (tools/package), its tests and the workbooks' read-back.
# clang, lld, llvm: the binding test built for the platform compiler's ABI (tests/corvane/msvc).
packages=(wine wine32:i386 g++-mingw-w64-i686 googletest nlohmann-json3-dev libz-mingw-w64-dev cmake make locales python3 clang lld llvm)
if [ "$want_screen" -eq 1 ]; then
  packages+=(xvfb imagemagick fonts-ipafont-gothic fonts-wine x11-apps x11-utils xdotool)
fi
if [ "$want_spreadsheets" -eq 1 ]; then
  packages+=(libreoffice-calc-nogui gnumeric)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Unix<->Windows file name conversion of CP932 names needs the glibc locale itself.
if ! locale -a 2>/dev/null | grep -qiE '^ja_JP\.utf-?8$'; then
  echo "bootstrap: generating the ja_JP.UTF-8 locale"
  if [ -f /etc/locale.gen ] && grep -q '^# *ja_JP.UTF-8 UTF-8' /etc/locale.gen; then
    $SUDO sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  elif ! grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ja_JP.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi
