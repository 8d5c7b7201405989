#!/usr/bin/env bash
# sheethost writing to a disk that is really full: a small tmpfs mounted in the build
# tree, reached from Wine through drive Z:. A view too large for it, imported with --csv
# and with --xlsx into that folder, ends with exit code 4 and "the disk is full", and
# leaves the folder as it was: no temporary file, no partial output, the files already
# there untouched.
#   fulldisk.sh BUILD
# Mounting needs root (or the right to mount); where it is refused the test says so and
# exits 77 (skipped). Whatever happens, the disk is unmounted on the way out.
set -u

build="$(cd "$1" && pwd)"
work="$build/tests/host/fulldisk"
disk="$work/disk"
client='C:\tamby-fulldisk'
client_key='HKLM\Software\Pivra\Tamby'
skipped=77
# An own prefix: the client this test registers is seen by no other test.
export TAMBY_WINEPREFIX="$build/wineprefix-fulldisk"

run() { "$build/winerun.sh" "$@" </dev/null; }
windows() { printf 'Z:%s' "${1//\//\\}"; }
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

unmount() {
  mountpoint -q "$disk" || return 0
  umount "$disk" 2>/dev/null || umount -l "$disk"
}
cleanup() {
  unmount
  run 'C:\windows\system32\reg.exe' delete "$client_key" /f >/dev/null 2>&1
  rm -rf "$TAMBY_WINEPREFIX/drive_c/tamby-fulldisk" "$work"
}

# A run that was killed (a timeout) may have left its disk mounted.
unmount
rm -rf "$work"
mkdir -p "$disk" || exit 1
if ! mount -t tmpfs -o size=64k tmpfs "$disk" 2>"$work/mount.err"; then
  echo "SKIPPED: a small disk cannot be mounted here: $(cat "$work/mount.err")"
  rm -rf "$work"
  exit $skipped
fi
umount "$disk"
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# 1,500 entries of 60 random letters and a number: about 110 KB of CSV and 100 KB of
# workbook, neither of which fits into 64 KB.
awk 'BEGIN {
  srand(29); letters = "abcdefghijklmnopqrstuvwxyz0123456789"
  printf "{\"kind\": \"database\", \"title\": \"Full\", \"views\": [{\"name\": \"Big\", \"columns\": "
  printf "[{\"item\": \"a\", \"title\": \"A\"}, {\"item\": \"b\", \"title\": \"B\"}], \"entries\": ["
  for (row = 0; row < 1500; row++) {
    text = ""
    for (i = 0; i < 60; i++) text = text substr(letters, int(rand() * 36) + 1, 1)
    printf "%s{\"values\": [{\"text\": \"%s\"}, {\"number\": %d.%06d}]}", row ? "," : "", text, row, int(rand() * 1e6)
  }
  print "]}]}"
}' >"$work/big.json"
run "$build/bin/sheethost.exe" install-client "$client" >"$work/install.out" 2>&1 ||
  { cat "$work/install.out"; echo "FAILED: the client cannot be installed"; exit 1; }
run "$build/bin/tambymkdb.exe" "$client\\data\\big.tdb" "$(windows "$work/big.json")" >"$work/mkdb.out" 2>&1 ||
  { cat "$work/mkdb.out"; echo "FAILED: the database cannot be built"; exit 1; }
import() { run "$build/bin/sheethost.exe" import --file big.tdb --view Big --unattended "$@"; }

# On a disk with room both outputs are written, each larger than the small disk.
import --csv "$(windows "$work/out.csv")" --xlsx "$(windows "$work/out.xlsx")" >/dev/null 2>"$work/err" ||
  { cat "$work/err"; echo "FAILED: the import fails on a disk with room"; exit 1; }
for output in out.csv out.xlsx; do
  size=$(stat -c %s "$work/$output")
  [ "$size" -gt 65536 ] || fail "$output has $size bytes, too few to fill the disk"
done

# What the disk holds (names, sizes and contents), to compare before and after.
contents() { (cd "$disk" && ls -lA --time-style=+ | tail -n +2 && sha256sum -- * 2>/dev/null); }

# Mount options | what is on the disk before the import.
cases=(
  "size=64k|files of the user's beside a part of the output's room"
  "size=64k|no room left: a filler takes every free byte"
  "size=64k,nr_inodes=2|no room for another file"
)
for case in "${cases[@]}"; do
  options="${case%%|*}" name="${case#*|}"
  for option in csv xlsx; do
    mount -t tmpfs -o "$options" tmpfs "$disk" || { fail "$name: cannot mount"; continue; }
    printf 'the user'"'"'s own %s\r\n' "$option" >"$disk/out.$option"
    case "$name" in
      no\ room\ left*) dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null ;;
    esac
    before="$(contents)"
    target="$(windows "$disk/out.$option")"
    import "--$option" "$target" >/dev/null 2>"$work/err"
    code=$?
    [ $code -eq 4 ] || fail "$name, --$option: exit code $code, not 4 (the output cannot be written)"
    grep -qF "sheethost: cannot write $target: the disk is full" "$work/err" ||
      fail "$name, --$option: the message does not say the disk is full: $(cat "$work/err")"
    after="$(contents)"
    [ "$before" = "$after" ] ||
      fail "$name, --$option: the disk was changed; before:"$'\n'"$before"$'\n'"after:"$'\n'"$after"
    unmount
  done
done

[ $failures -eq 0 ] || exit 1
echo "a full disk is reported as such and left as it was, with --csv and --xlsx"
