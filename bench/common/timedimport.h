// A timed import through Tessik's three exports, in the benchmark's own process.
#ifndef BENCH_COMMON_TIMEDIMPORT_H
#define BENCH_COMMON_TIMEDIMPORT_H

#include <windows.h>

#include <functional>

#include "include/corvane_tessik.h"

namespace bench {

struct ImportTimes {
    double make = 0;
    double get = 0;
    double term = 0;
    double beforeMegabytes = 0;  // committed before the import
    double heldMegabytes = 0;    // committed while the table is held
    double Total() const { return make + get + term; }
};

// MakeRangeFromView, GetViewEntry, TermTessik on the view "bench" of a local file; the
// import's result, its times and the range. whileHeld, when given, sees the table
// before TermTessik (untimed).
int Import(const char* file, ImportTimes* times, DWORD* columns, DWORD* rows,
           const std::function<void(const ViewCellTable&)>& whileHeld = nullptr);

// Private memory committed in the process right now.
double CommittedMegabytes();

}  // namespace bench

#endif
