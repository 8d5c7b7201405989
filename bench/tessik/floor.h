// The floor of an import: what an import of a view cannot do without, done with none of
// Tessik's own work. The same client calls with the same arguments (the count of the
// entries, the reads of the entries, the conversion calls of every value, an indented
// entry's empty values taken from a copy of the latest top-level table, kept in a
// global block), the same blocks (the zero-filled table, one zero-filled block per cell
// holding its text, the titles' cells) and their release. Left out: the design's
// analysis (a few calls), number formatting (a number's cell is its raw bytes), the
// checks of every length and the long-cell log.
#ifndef BENCH_TESSIK_FLOOR_H
#define BENCH_TESSIK_FLOOR_H

#include <windows.h>

namespace bench {

// The floor on the view "bench" of a local file of that many columns; false on a client
// failure.
bool ImportFloor(const char* file, DWORD columns);

}  // namespace bench

#endif
