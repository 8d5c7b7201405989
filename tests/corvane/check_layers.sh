#!/usr/bin/env bash
# Fails when a Corvane source includes a header of a layer above its own: the
# foundation sees only itself, client access sees the foundation. The one edge
# upwards is the workspace reader building the browser's node objects.
set -u
root="$1"
upward_allowed='^client/desktopread\.cpp:.*"browser/(databasenode|desktoppage)\.h"'
status=0
check() {
  local layer="$1" above="$2"
  while read -r hit; do
    local rel="${hit#"$root"/}"
    if ! printf '%s' "$rel" | grep -Eq "$upward_allowed"; then
      echo "upward include: $rel"
      status=1
    fi
  done < <(grep -HnE "^#include \"($above)/" "$root/$layer"/*.h "$root/$layer"/*.cpp)
}
check foundation 'client|browser'
check client 'browser'
[ $status -eq 0 ] && echo "Corvane's includes point down (one edge: client/desktopread.cpp builds the browser's nodes)"
exit $status
