// What the code under test holds: the client library's open objects (its diagnostic
// export), the memory blocks a module allocated and did not free (its allocation
// imports counted), and the process's kernel handles, GDI objects, windows and
// committed memory.
#ifndef TESTS_ROBUSTNESS_WATCH_H
#define TESTS_ROBUSTNESS_WATCH_H

#include <windows.h>

#include <string>

#include "corvane/client/tambyapi.h"
#include "tambylib/tambydiag.h"

namespace robust {

// ---- the client library --------------------------------------------------------------
class ClientWatch {
public:
    explicit ClientWatch(HMODULE library = nullptr);
    void Use(HMODULE library) { module = library; }
    HMODULE Module() const { return module; }
    bool Read(TAMBY_DIAGNOSTICS* out) const;
    // Zeroes the call, allocation and fault counters (a FailCall=N counts from here).
    void ResetCounters() const;

private:
    HMODULE module;
};

// The library that a module's imports by ordinal are bound to (Tessik's TAMBYLIB).
HMODULE BoundClientLibrary(HMODULE importer);

// "" when nothing more is held in after than in before; else what is, e.g.
// "databases +1, locks +1".
std::string HeldGrowth(const TAMBY_DIAGNOSTICS& before, const TAMBY_DIAGNOSTICS& after);
// Whether a refused call explains that growth: a release call (close, free, unlock),
// and the growth the one object it was to release, and for an unlock the lock and the
// object whose release the lock refused. Any other call explains nothing.
bool RefusedReleaseExplains(const std::string& call, const TAMBY_DIAGNOSTICS& before,
                            const TAMBY_DIAGNOSTICS& after);

// ---- memory blocks of a module ---------------------------------------------------------
// Counts the blocks that a module allocates through its imports of GlobalAlloc,
// GlobalReAlloc, GlobalFree and the C run time's malloc, calloc, realloc and free.
// Installed on first use, for the life of the process.
class ModuleBlocks {
public:
    static bool Watch(HMODULE module);
    // Blocks allocated by the module since Watch and not freed.
    static size_t Live(HMODULE module);
    // Whether pointer is the start of such a block.
    static bool Owns(HMODULE module, const void* pointer);
    // The number of the allocation that made the live block at pointer, 0 when there is
    // none. Numbers are never reused: a block freed and another allocated at its address
    // differ here even where the heap hands out the same address.
    static unsigned long long Serial(HMODULE module, const void* pointer);
};

// ---- the heaps -----------------------------------------------------------------------------
// Validates every heap of the process. Under Wine's heap checking each block carries a
// tail pattern, and a damaged one is reported ("err:heap") and gives false. Blocks
// freed through a watched module's imports are validated the same way before they go.
bool HeapsIntact();

// ---- the process -------------------------------------------------------------------------
struct ProcessResources {
    long handles = -1;     // kernel handles
    long gdiObjects = -1;  // -1 when they cannot be counted here
    long windows = -1;     // windows of this process, child windows included
    unsigned long long committed = 0;  // private committed bytes
};
// withHandles false leaves the handle count out (it probes thousands of values).
ProcessResources TakeResources(bool withHandles = true);
std::string ResourcesText(const ProcessResources& resources);

}  // namespace robust

#endif
