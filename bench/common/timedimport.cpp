// The three exports timed one by one.
#include "timedimport.h"

#include "mixedview.h"
#include "tessik/tessik.h"
#include "tests/support/clock.h"

namespace bench {

// Times making, fetching and releasing a range separately, with memory readings taken outside the
// timed spans; memory is summed by walking the address space region by region, counting private
// committed ones.
double CommittedMegabytes()
{
    SIZE_T committed = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const BYTE* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            committed += region.RegionSize;
        // A region that ends at the top of the address space wraps to a low address, and the walk
        // would start again.
        if (static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize < at)
            break;
    }
    return committed / (1024.0 * 1024.0);
}

int Import(const char* file, ImportTimes* times, DWORD* columns, DWORD* rows,
           const std::function<void(const ViewCellTable&)>& whileHeld)
{
    times->beforeMegabytes = CommittedMegabytes();
    double start = support::Seconds();
    int result = MakeRangeFromView("", file, kViewName, columns, rows);
    times->make = support::Seconds() - start;
    if (result == TESSIK_OK) {
        ViewCellTable* table = nullptr;
        start = support::Seconds();
        result = GetViewEntry(&table);
        times->get = support::Seconds() - start;
        times->heldMegabytes = CommittedMegabytes();
        // Runs before TermTessik, while the table is still held.
        if (result == TESSIK_OK && table && whileHeld)
            whileHeld(*table);
    }
    // The release runs and is timed even when an earlier step failed, and that step's result is
    // still returned.
    start = support::Seconds();
    TermTessik();
    times->term = support::Seconds() - start;
    return result;
}

}  // namespace bench
