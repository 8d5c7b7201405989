#!/usr/bin/env bash
# make screenshot: the browse dialog on the sample workspace, as a user sees it when it
# opens (the first page open, its first database selected), active, with the focus moved
# into the tree (one Shift+Tab) so that the database OK takes shows highlighted; saved as
# docs/browse-dialog.png. Runs Wine with its X11 driver on an Xvfb display, in a prefix
# of its own (the tests' and the demo's prefixes use the null driver). The PNG holds no
# time stamps, and is replaced only when its pixels change: a run over an unchanged
# dialog leaves the file byte for byte as it was, and a failed run leaves it untouched.
#   tools/screenshot.sh [BUILD]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-build}" && pwd)"
out="$root/docs/browse-dialog.png"
prefix="$build/screenshot-prefix"
client='C:\Tamby'

for tool in Xvfb import convert-im6.q16 compare-im6.q16 xdotool xwininfo wine; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (tools/bootstrap.sh --screen)" >&2; exit 1; }
done

# A free display number.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wine_pid=""
shot=""
new=""
stop() {
  rm -f "$shot" "$new"
  [ -n "$wine_pid" ] && kill "$wine_pid" 2>/dev/null || true
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap stop EXIT

# Wine as cmake/winerun.sh.in runs it, but with the X11 driver on our display.
x11_wine() {
  env WINEPREFIX="$prefix" WINEARCH=win32 LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all \
      WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" DISPLAY=":$display" wine "$@"
}

for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
# The marker names the prefix's settings: a prefix made with older ones is made anew.
ready="$prefix/.tamby-screenshot-ready-2"
if [ ! -f "$ready" ]; then
  echo "screenshot: creating the prefix $prefix (a few seconds)"
  rm -rf "$prefix"
  x11_wine wineboot -i </dev/null >/dev/null 2>&1 || true
  # The dialog's font is "ＭＳ Ｐゴシック"; the IPA font stands in for it.
  for font in 'ＭＳ Ｐゴシック' 'MS PGothic' 'MS UI Gothic'; do
    x11_wine 'C:\windows\system32\reg.exe' add 'HKCU\Software\Wine\Fonts\Replacements' \
      /v "$font" /d 'IPAPGothic' /f </dev/null >/dev/null 2>&1
  done
  # Wine draws the caption buttons with its Marlett font (Debian's fonts-wine); without
  # it they show as letters.
  marlett=/usr/share/wine/fonts/marlett.ttf
  if [ -f "$marlett" ]; then cp "$marlett" "$prefix/drive_c/windows/Fonts/"; fi
  # No window manager runs on the display: Wine draws the caption and frame itself.
  x11_wine 'C:\windows\system32\reg.exe' add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f \
    </dev/null >/dev/null 2>&1
  x11_wine 'C:\windows\system32\reg.exe' add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
    </dev/null >/dev/null 2>&1
  # Nor does a window manager hand out the focus: Wine takes it from X's focus changes.
  x11_wine 'C:\windows\system32\reg.exe' add 'HKCU\Software\Wine\X11 Driver' /v UseTakeFocus /d N /f \
    </dev/null >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver -w
  touch "$ready"
fi

echo "screenshot: installing the sample client"
export -f x11_wine
export prefix display
TAMBY_WINE_RUN=x11_wine TAMBY_WINEPREFIX="$prefix" bash "$root/samples/install.sh" "$build" "$client" >/dev/null

echo "screenshot: opening the browse dialog (sheethost pick)"
x11_wine "$build/bin/sheethost.exe" pick </dev/null >/dev/null 2>&1 &
wine_pid=$!

# Wait until the dialog is drawn: the black root window then has something on it.
shot="$(mktemp --suffix=.png)"
for _ in $(seq 60); do
  sleep 0.5
  DISPLAY=":$display" import -window root "$shot" 2>/dev/null || continue
  size="$(convert-im6.q16 "$shot" -trim -format '%wx%h' info: 2>/dev/null || echo 0x0)"
  if [ "${size%x*}" -gt 200 ] && [ "${size#*x}" -gt 150 ]; then break; fi
done
# X gives the focus to the dialog (from elsewhere, so that Wine sees it arrive): the
# dialog becomes active, as a user's dialog is. Its own focus is on OK; Shift+Tab moves
# it into the tree, whose selection then shows.
export DISPLAY=":$display"
dialog="$(xdotool search --onlyvisible --name '^Tamby' | head -1)"
[ -n "$dialog" ] || { echo "screenshot: the browse dialog did not open" >&2; exit 1; }
xdotool windowfocus --sync "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')"
xdotool windowfocus --sync "$dialog"
xdotool key --window "$dialog" shift+Tab
sleep 1  # let the dialog and its tree repaint
import -window root "$shot"
mkdir -p "$(dirname "$out")"
new="$(mktemp --tmpdir="$(dirname "$out")" .browse-dialog-XXXXXX.png)"
# No time chunks (tIME, date:create, date:modify): the same pixels give the same bytes.
convert-im6.q16 "$shot" -trim +repage -strip -define png:exclude-chunks=date,time "$new"
rm -f "$shot"
size="$(convert-im6.q16 "$new" -format '%wx%h' info:)"
if [ -f "$out" ] && [ "$(compare-im6.q16 -metric AE "$out" "$new" null: 2>&1 || true)" = 0 ]; then
  rm -f "$new"
  echo "screenshot: ${out#$root/} is unchanged ($size)"
else
  chmod 644 "$new"
  mv "$new" "$out"
  echo "screenshot: wrote ${out#$root/} ($size)"
fi
