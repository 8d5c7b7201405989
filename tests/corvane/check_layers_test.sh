#!/usr/bin/env bash
# check_layers.sh on a small tree of the parts, with one include planted at a time:
# each case says whether the check must let it pass or fail it. A folder of the
# compiler's stands beside it, with system headers that share a name with the tree's.
set -u
check="${1:?usage: check_layers_test.sh CHECK_LAYERS_SH}"
tree=$(mktemp -d)
system=$(mktemp -d)
trap 'rm -rf "$tree" "$system"' EXIT
mkdir -p "$system/sys"
: >"$system/limits.h"
: >"$system/windows.h"
: >"$system/sys/stat.h"

for file in include/corvane_tessik.h \
            corvane/foundation/base.cpp corvane/foundation/base.h corvane/foundation/limits.h \
            corvane/client/tambyapi.h common/bytereader.h common/readableextent.h \
            corvane/client/location.h corvane/client/location.cpp corvane/client/desktopread.cpp \
            corvane/browser/databasenode.h corvane/browser/listview.cpp \
            tessik/exports.cpp tessik/importstate.h common/columnclass.h \
            host/calls/import.cpp host/text.h \
            tambylib/lib/memory.cpp tambylib/lib/runtime.h tambylib/format/bytereader.h tambylib/writer/tambywriter.h \
            tools/tambymkdb/main.cpp tests/support/fixture.h; do
  mkdir -p "$tree/$(dirname "$file")"
  : >"$tree/$file"
done

# including file | include line | pass or fail
cases='
host/calls/import.cpp          | #include "host/text.h"                        | pass
host/calls/import.cpp          | #include "corvane_tessik.h"                   | pass
host/calls/import.cpp          | #include <windows.h>                          | pass
host/calls/import.cpp          | #include "common/bytereader.h"                | fail
host/calls/import.cpp          | #include "client/tambyapi.h"                  | fail
host/calls/import.cpp          | #include <readableextent.h>                   | fail
host/calls/import.cpp          | #include "bytereader.h"                       | fail
host/calls/import.cpp          | #include "support/fixture.h"                  | fail
host/calls/import.cpp          | #include "../../tessik/importstate.h"         | fail
host/calls/import.cpp          | #include <limits.h>                           | pass
host/calls/import.cpp          | #include "limits.h"                           | pass
host/calls/import.cpp          | #include <sys/stat.h>                         | pass
host/calls/import.cpp          | #include "foundation/limits.h"                | fail
host/calls/import.cpp          | #include "corvane/foundation/limits.h"        | fail
tambylib/lib/memory.cpp        | #include "runtime.h"                          | pass
tambylib/lib/memory.cpp        | #include "tambyapi.h"                         | pass
tambylib/lib/memory.cpp        | #include "../../corvane/client/tambyapi.h"    | pass
tambylib/lib/memory.cpp        | #include "format/bytereader.h"                | pass
tambylib/lib/memory.cpp        | #include "readableextent.h"                   | fail
tambylib/lib/memory.cpp        | #include "client/location.h"                  | fail
tambylib/lib/memory.cpp        | #include "corvane_tessik.h"                   | fail
tessik/exports.cpp             | #include "importstate.h"                      | pass
tessik/exports.cpp             | #include "common/bytereader.h"                | pass
tessik/exports.cpp             | #include "common/readableextent.h"            | pass
tessik/exports.cpp             | #include "corvane_tessik.h"                   | pass
tessik/exports.cpp             | #include "client/location.h"                  | fail
tessik/exports.cpp             | #include "host/text.h"                        | fail
tessik/exports.cpp             | #include "lib/runtime.h"                      | fail
tools/tambymkdb/main.cpp       | #include "tambywriter.h"                      | pass
tools/tambymkdb/main.cpp       | #include "columnclass.h"                      | pass
tools/tambymkdb/main.cpp       | #include "tambyapi.h"                         | pass
tools/tambymkdb/main.cpp       | #include "importstate.h"                      | fail
tools/tambymkdb/main.cpp       | #include "common/columnclass.h"               | pass
tools/tambymkdb/main.cpp       | #include "tessik/exports.cpp"                 | fail
corvane/client/desktopread.cpp | #include "common/bytereader.h"                | pass
common/bytereader.h            | #include "corvane_tessik.h"                   | fail
corvane/browser/listview.cpp   | #include "client/location.h"                  | pass
corvane/browser/listview.cpp   | #include "corvane_tessik.h"                   | pass
corvane/browser/listview.cpp   | #include "tessik/importstate.h"               | fail
corvane/client/desktopread.cpp | #include "browser/databasenode.h"             | pass
corvane/client/location.cpp    | #include "browser/databasenode.h"             | fail
corvane/foundation/base.cpp    | #include "foundation/base.h"                  | pass
corvane/foundation/base.cpp    | #include "limits.h"                           | pass
corvane/client/location.cpp    | #include <limits.h>                           | pass
corvane/foundation/base.cpp    | #include "client/location.h"                  | fail
corvane/foundation/base.cpp    | #  include "client/location.h"                | fail
include/corvane_tessik.h       | #include "corvane/client/tambyapi.h"          | fail
'

status=0
while IFS='|' read -r file line expected; do
  file=$(echo "$file" | xargs)
  [ -n "$file" ] || continue
  line=$(echo "$line" | sed 's/^ *//; s/ *$//')
  expected=$(echo "$expected" | xargs)
  printf '%s\n' "$line" >"$tree/$file"
  if output=$(bash "$check" "$tree" "$system" 2>&1); then got=pass; else got=fail; fi
  : >"$tree/$file"
  if [ "$got" != "$expected" ]; then
    echo "$file: $line: expected $expected, the check gave $got:"
    echo "$output"
    status=1
  fi
done <<<"$cases"
bash "$check" "$tree" "$system" >/dev/null || { echo "the tree without planted includes fails"; status=1; }
[ $status -eq 0 ] && echo "check_layers.sh passes and fails each planted include as it should"
exit $status
