// Wall-clock seconds for the benchmarks, from the performance counter.
#ifndef BENCH_CLOCK_H
#define BENCH_CLOCK_H

#include <windows.h>

namespace bench {

inline double Seconds()
{
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency.QuadPart;
}

}  // namespace bench

#endif
