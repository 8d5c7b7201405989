// The three exports timed one by one.
#include "common/timedimport.h"

#include "common/mixedview.h"
#include "tessik.h"

namespace bench {

double Now()
{
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency.QuadPart;
}

double CommittedMegabytes()
{
    SIZE_T committed = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const BYTE* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            committed += region.RegionSize;
        if (static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize < at)
            break;
    }
    return committed / (1024.0 * 1024.0);
}

int Import(const char* file, ImportTimes* times, DWORD* columns, DWORD* rows)
{
    double start = Now();
    int result = MakeRangeFromView("", file, kViewName, columns, rows);
    times->make = Now() - start;
    if (result == TESSIK_OK) {
        ViewCellTable* table = nullptr;
        start = Now();
        result = GetViewEntry(&table);
        times->get = Now() - start;
        times->heldMegabytes = CommittedMegabytes();
    }
    start = Now();
    TermTessik();
    times->term = Now() - start;
    return result;
}

}  // namespace bench
