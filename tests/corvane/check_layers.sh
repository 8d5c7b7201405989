#!/usr/bin/env bash
# Fails when a source file includes a header it may not. Each include is resolved to
# the file it names as the compiler finds it: a quoted name beside the including file
# first, then from the top of the tree (the one include root), then in the compiler's
# own folders (SYSTEM_DIR..., a system header, not checked). A name found in none of
# them is taken for every file of the tree it may spell, so that an include that does
# not build yet is still judged. Each file it names is checked twice:
# - across the parts: each part includes its own headers and only the contracts listed
#   in the table below (the public header, the client library's interface);
# - within Corvane, whose layers point down: the foundation sees only itself, client
#   access sees the foundation; the one edge upwards is the workspace reader building
#   the browser's node objects.
# An include that names no file of the tree (a system or generated header) is not
# checked. ROOT is the top of the source tree.
set -u
root="${1:?usage: check_layers.sh ROOT [SYSTEM_DIR...]}"
shift
system_dirs=("$@")

# part | what it may include besides its own folder: the shared pieces (common/), the
# public header (include/), the client library's interface (a folder ends in /)
allowed='
corvane  | common/ include/
tessik   | common/ include/ corvane/client/tambyapi.h
host     | include/
tambylib | corvane/client/tambyapi.h
tools    | common/ corvane/client/tambyapi.h tambylib/format/ tambylib/writer/
include  |
common   |
'
# tools: tambymkdb writes the stand-in's files through its writer, and counts the
# values of an entry by the importer's own rule for which columns have one (common/).
upward_allowed='^corvane/client/desktopread\.cpp corvane/browser/(databasenode|desktoppage)\.h$'

cd "$root" || exit 2
parts=(corvane tessik host tambylib tools include common)
for part in "${parts[@]}"; do
  [ -d "$part" ] || { echo "no folder $part in $root"; exit 2; }
done

sources() { find "$@" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' -o -name '*.rc' \); }

{
  # Every file an include may name, the tests' and benchmarks' too, so that an include of
  # one of them is seen.
  sources "${parts[@]}" $(for d in tests bench; do [ -d "$d" ] && echo "$d"; done) | sed 's|^\./||'
  echo "--"
  # Every header of the compiler's folders, by the name an include gives it.
  for dir in "${system_dirs[@]}"; do
    [ -d "$dir" ] && (cd "$dir" && find -L . -type f | sed 's|^\./||')
  done
  echo "--"
  sources "${parts[@]}" | sed 's|^\./||' | xargs grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]'
} | awk -v allowed="$allowed" -v upward_allowed="$upward_allowed" '
function normalize(path,   n, i, k, seg, out, s) {
  n = split(path, seg, "/")
  k = 0
  for (i = 1; i <= n; i++) {
    if (seg[i] == "" || seg[i] == ".")
      continue
    if (seg[i] == "..") {
      if (k > 0)
        k--
      continue
    }
    out[++k] = seg[i]
  }
  s = ""
  for (i = 1; i <= k; i++)
    s = s (i > 1 ? "/" : "") out[i]
  return s
}
function basename(path,   n, seg) {
  n = split(path, seg, "/")
  return seg[n]
}
function dirname(path) {
  sub(/\/[^\/]*$/, "", path)
  return path
}
function part_of(path,   seg) {
  split(path, seg, "/")
  return seg[1]
}
function may_include(part, target,   n, i, entry) {
  if (index(target, part "/") == 1)
    return 1
  n = split(may[part], entry, " ")
  for (i = 1; i <= n; i++) {
    if (entry[i] ~ /\/$/ ? index(target, entry[i]) == 1 : target == entry[i])
      return 1
  }
  return 0
}
function report(where, target, why) {
  printf "%s includes %s: %s\n", where, target, why
  bad = 1
}
BEGIN {
  n = split(allowed, rows, "\n")
  for (i = 1; i <= n; i++) {
    if (split(rows[i], cell, "|") < 2)
      continue
    p = cell[1]
    gsub(/[[:space:]]/, "", p)
    list = cell[2]
    gsub(/^[[:space:]]+|[[:space:]]+$/, "", list)
    may[p] = list
  }
  listing = 1
}
listing && $0 == "--" { listing = 0; systemListing = 1; next }
listing { known[$0] = 1; byName[basename($0)] = byName[basename($0)] " " $0; next }
systemListing && $0 == "--" { systemListing = 0; next }
systemListing { systemHeader[$0] = 1; next }
{
  file = $0; sub(/:.*/, "", file)
  rest = substr($0, length(file) + 2)
  line = rest; sub(/:.*/, "", line)
  text = substr(rest, length(line) + 2)
  match(text, /[<"][^>"]+[>"]/)
  name = substr(text, RSTART + 1, RLENGTH - 2)
  quoted = substr(text, RSTART, 1) == "\""

  # Beside the including file (quoted includes only), from the top, in the folders of
  # the compiler, and else any file of the tree the name may spell.
  found = 0
  delete targets
  besides = normalize(dirname(file) "/" name)
  wanted = normalize(name)
  if (quoted && (besides in known)) {
    targets[++found] = besides
  } else if (wanted in known) {
    targets[++found] = wanted
  } else if (!(wanted in systemHeader)) {
    m = split(byName[basename(wanted)], candidates, " ")
    for (i = 1; i <= m; i++) {
      c = candidates[i]
      if (c == wanted || substr(c, length(c) - length(wanted)) == "/" wanted)
        targets[++found] = c
    }
  }
  where = file ":" line
  for (i = 1; i <= found; i++) {
    target = targets[i]
    shown = found > 1 ? target " (one of " found " files it may name)" : target
    part = part_of(file)
    if (!may_include(part, target))
      report(where, shown, "a part of " part " may include only its own headers and " \
             (may[part] == "" ? "nothing else" : may[part]))
    if (file ~ /^corvane\/foundation\// && target ~ /^corvane\/(client|browser)\//)
      report(where, shown, "upward, from the foundation")
    if (file ~ /^corvane\/client\// && target ~ /^corvane\/browser\// && (file " " target) !~ upward_allowed)
      report(where, shown, "upward, from client access")
  }
}
END {
  if (!bad)
    print "includes point down: each part includes its own headers and its contracts; Corvane'\''s layers point down (one edge: client/desktopread.cpp builds the browser'\''s nodes)"
  exit bad
}'
