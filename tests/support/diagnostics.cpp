// Reading the client library's diagnostic exports by name.
#include "diagnostics.h"

namespace support {

namespace {

// Reads the client library's own counters and turns them into test results. The exports are looked
// up by name, so a library without them makes the reading functions return false instead of
// keeping the tests from starting. RefusedCalls compares two snapshots kind by kind, and
// ClientHoldsNothing uses it with a zeroed first snapshot to judge the totals.
FARPROC ClientExport(HMODULE library, const char* name)
{
    if (!library)
        library = GetModuleHandleA("TAMBYLIB.dll");
    return library ? GetProcAddress(library, name) : nullptr;
}

// Pairs a label with a pointer to the counter's member, so one loop serves all kinds. A new kind
// needs only a line in the table.
struct RefusalKind {
    const char* name;
    DWORD TAMBY_DIAGNOSTICS::*count;
};

const RefusalKind kRefusals[] = {
    {"bad handles", &TAMBY_DIAGNOSTICS::badHandles},
    {"double frees", &TAMBY_DIAGNOSTICS::doubleFrees},
    {"unlocks of unlocked blocks", &TAMBY_DIAGNOSTICS::unlockedUnlocks},
    {"releases of locked blocks", &TAMBY_DIAGNOSTICS::lockedReleases},
    {"damaged blocks", &TAMBY_DIAGNOSTICS::damaged},
    {"calls outside the run time", &TAMBY_DIAGNOSTICS::outsideRunTime},
    {"unbounded text lists", &TAMBY_DIAGNOSTICS::unboundedLists},
    {"unreadable caller pointers", &TAMBY_DIAGNOSTICS::unreadablePointers},
    {"unwritable caller pointers", &TAMBY_DIAGNOSTICS::unwritablePointers},
};

}  // namespace

std::string RefusedCalls(const TAMBY_DIAGNOSTICS& after, const TAMBY_DIAGNOSTICS& before, bool afterFailedUnlock)
{
    std::string text;
    for (const RefusalKind& kind : kRefusals) {
        // after must be the later snapshot. The unsigned difference stays right if a counter wraps
        // between the two, but a reset between them would give a large false count.
        DWORD count = after.*kind.count - before.*kind.count;
        // After a failed unlock a block can still be locked when it is released, so releases of
        // locked blocks are left out and the other kinds still count.
        if (afterFailedUnlock && kind.count == &TAMBY_DIAGNOSTICS::lockedReleases)
            count = 0;
        if (count > 0)
            text += (text.empty() ? "" : ", ") + std::string(kind.name) + " " + std::to_string(count);
    }
    // Empty when nothing was refused. Two bad handles and one damaged block give "bad handles 2,
    // damaged blocks 1".
    return text;
}

bool ReadClientDiagnostics(TAMBY_DIAGNOSTICS* out, HMODULE library)
{
    auto diagnostics = reinterpret_cast<STATUS(WINAPI*)(TAMBY_DIAGNOSTICS*)>(
        reinterpret_cast<void*>(ClientExport(library, "TambyDiagnostics")));
    *out = TAMBY_DIAGNOSTICS();
    // Set after the clearing, which would otherwise wipe it; the call gets the structure with its
    // size filled in.
    out->size = sizeof *out;
    return diagnostics && diagnostics(out) == TAMBY_OK;
}

bool ResetClientDiagnostics(HMODULE library)
{
    auto reset = reinterpret_cast<void(WINAPI*)()>(reinterpret_cast<void*>(ClientExport(library, "TambyDiagReset")));
    if (!reset)
        return false;
    reset();
    return true;
}


::testing::AssertionResult ClientHoldsNothing(HMODULE library)
{
    TAMBY_DIAGNOSTICS d;
    if (!ReadClientDiagnostics(&d, library))
        return ::testing::AssertionFailure() << "no diagnostics from the client library";
    if (d.initCount || d.databases || d.notes || d.indexes || d.memoryBlocks || d.locks)
        return ::testing::AssertionFailure()
               << "held: run time " << d.initCount << ", databases " << d.databases << ", notes " << d.notes
               << ", indexes " << d.indexes << ", blocks " << d.memoryBlocks << ", locks " << d.locks;
    // Against a zeroed snapshot the differences are the counters' full values, so refusals from
    // before the test's own calls count too unless the counters were reset. Recorded faults excuse
    // releases of locked blocks.
    std::string refused = RefusedCalls(d, TAMBY_DIAGNOSTICS(), d.faults > 0);
    if (!refused.empty())
        return ::testing::AssertionFailure() << "refused as misuse: " << refused;
    return ::testing::AssertionSuccess();
}

}  // namespace support
