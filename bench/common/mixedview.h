// The benchmarks' large views: 65,535 entries of 16 columns (or of the most a range may
// have) of mixed kinds, written through tambywriter, so that every benchmark of an
// import times the same range.
#ifndef BENCH_COMMON_MIXEDVIEW_H
#define BENCH_COMMON_MIXEDVIEW_H

#include <windows.h>

#include <functional>
#include <string>

#include "tambylib/writer/tambywriter.h"

namespace bench {

constexpr DWORD kMixedEntries = 65535;
constexpr int kMixedColumns = 16;
constexpr int kWidestColumns = 256;
// The name of the one view of every database written here.
constexpr const char* kViewName = "bench";

// A database of one view of that name with columns titled "column 1", "column 2", ...
// and entries made by generate; prints why on failure.
bool WriteView(const std::string& path, int columns, DWORD entries,
               std::function<void(DWORD, tambywriter::Entry*)> generate);

// The mixed view of kMixedEntries entries and that many columns: numbers, texts (ASCII
// and Japanese), times and text lists in turn across the columns, a fifth of them
// indented entries with empty values that inherit.
bool WriteMixedView(const std::string& path, int columns);

}  // namespace bench

#endif
