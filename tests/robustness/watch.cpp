// Client diagnostics, block counting through a module's allocation imports, and the
// process's resources.
#include "watch.h"

#include <unordered_map>
#include <vector>

#include "tests/support/diagnostics.h"
#include "tests/support/guiobjects.h"
#include "tests/support/importtable.h"

namespace robust {

// ---- the client library --------------------------------------------------------------

ClientWatch::ClientWatch(HMODULE library) : module(library) {}

// Clears out first, so that a watch without a module returns false and leaves zeros instead of
// stale counts.
bool ClientWatch::Read(TAMBY_DIAGNOSTICS* out) const
{
    *out = TAMBY_DIAGNOSTICS();
    return module && support::ReadClientDiagnostics(out, module);
}

void ClientWatch::ResetCounters() const
{
    if (module)
        support::ResetClientDiagnostics(module);
}

HMODULE BoundClientLibrary(HMODULE importer)
{
    // An import of the client library leads to the module it is bound to, unless its
    // slot points at a thunk of the call trace: then the module is found by name.
    HMODULE bound = nullptr;
    support::ForEachImport(importer, "TAMBYLIB.dll", [&](const support::Import& import) {
        HMODULE owner = nullptr;
        // The address in the slot leads to its owning module. No reference is taken, so none has
        // to be released. The export is checked too, since an address inside some other module
        // would pass the first test.
        if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCSTR>(*import.slot), &owner) &&
            GetProcAddress(owner, "TambyDiagnostics"))
            bound = owner;
        return bound == nullptr;
    });
    if (bound)
        return bound;
    // A thunk lies in memory from VirtualAlloc that belongs to no module, so the lookup by address
    // fails for it and bound is still null here.
    return GetModuleHandleA("TAMBYLIB.dll");
}

namespace {

// Signed differences between two readings: a count that fell is negative.
struct HeldCounts {
    long long initCount, databases, notes, indexes, blocks, locks;
};

HeldCounts Growth(const TAMBY_DIAGNOSTICS& before, const TAMBY_DIAGNOSTICS& after)
{
    // Both values are widened before the subtraction. From 3 to 2 gives -1, where DWORD arithmetic
    // would wrap to 4294967295 and pass for a huge growth.
    auto d = [](DWORD a, DWORD b) { return static_cast<long long>(b) - static_cast<long long>(a); };
    return {d(before.initCount, after.initCount), d(before.databases, after.databases), d(before.notes, after.notes),
            d(before.indexes, after.indexes), d(before.memoryBlocks, after.memoryBlocks), d(before.locks, after.locks)};
}

}  // namespace

std::string HeldGrowth(const TAMBY_DIAGNOSTICS& before, const TAMBY_DIAGNOSTICS& after)
{
    HeldCounts g = Growth(before, after);
    const std::pair<const char*, long long> parts[] = {{"run time", g.initCount}, {"databases", g.databases},
                                                       {"notes", g.notes},        {"indexes", g.indexes},
                                                       {"blocks", g.blocks},      {"locks", g.locks}};
    std::string text;
    for (const auto& part : parts) {
        // Counts that fell or stayed are left out and do not offset the others: notes from 2 to 4
        // with blocks from 5 to 4 gives "notes +2".
        if (part.second > 0)
            text += (text.empty() ? "" : ", ") + std::string(part.first) + " +" + std::to_string(part.second);
    }
    return text;
}

// Each branch allows its own kind of object to grow by at most one and the other kinds not at all.
// Falls are accepted, and so is no growth, so a true result does not mean that something is still
// held.
bool RefusedReleaseExplains(const std::string& call, const TAMBY_DIAGNOSTICS& before, const TAMBY_DIAGNOSTICS& after)
{
    HeldCounts g = Growth(before, after);
    // None of the release calls below accounts for a run time left initialized, so this growth
    // rules out all of them.
    if (g.initCount > 0)
        return false;
    if (call == "TBXDbClose")
        return g.databases <= 1 && g.notes <= 0 && g.indexes <= 0 && g.blocks <= 0 && g.locks <= 0;
    if (call == "TBXIndexClose")
        return g.indexes <= 1 && g.databases <= 0 && g.notes <= 0 && g.blocks <= 0 && g.locks <= 0;
    if (call == "TBXNoteClose")
        return g.notes <= 1 && g.databases <= 0 && g.indexes <= 0 && g.blocks <= 0 && g.locks <= 0;
    if (call == "OSMemFree")
        return g.blocks <= 1 && g.databases <= 0 && g.notes <= 0 && g.indexes <= 0 && g.locks <= 0;
    // The refused unlock leaves the lock, and the locked object may be a block or a note, so these
    // two share an allowance of one. Locks +1 with blocks +1 is explained; blocks +1 and notes +1
    // together make 2 and are not.
    if (call == "OSUnlockObject")
        return g.locks <= 1 && g.blocks + g.notes <= 1 && g.databases <= 0 && g.indexes <= 0;
    return false;
}

// ---- memory blocks of a module ---------------------------------------------------------

namespace {

// Each live block with the number of its allocation: a block allocated again at a
// freed block's address has a number of its own.
using Live = std::unordered_map<const void*, unsigned long long>;

struct Watched {
    const BYTE* begin;
    const BYTE* end;
    HMODULE module;
    Live live;
};

struct Blocks {
    CRITICAL_SECTION lock;
    bool busy = false;  // the live sets allocate too: those calls are not counted
    unsigned long long allocations = 0;
    std::vector<Watched> modules;
    // The real functions behind the hooks, shared by all watched modules. Each stays null until a
    // module that imports the function is hooked.
    void* globalAlloc = nullptr;
    void* globalReAlloc = nullptr;
    void* globalFree = nullptr;
    void* mallocProc = nullptr;
    void* callocProc = nullptr;
    void* reallocProc = nullptr;
    void* freeProc = nullptr;
    Blocks() { InitializeCriticalSection(&lock); }
};

// Never destroyed: the hooked imports are called until the process ends, also by the
// static destructors that run after this object's would have run.
Blocks& All()
{
    static Blocks* blocks = new Blocks;
    return *blocks;
}

// The C run time's heap, where malloc's blocks are validated before they are freed.
HANDLE RuntimeHeap()
{
    // Looked up once and kept. The result is null when the run time does not export the function,
    // and ValidateBlock then does nothing.
    static HANDLE heap = [] {
        auto handle = reinterpret_cast<HANDLE(__cdecl*)()>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("msvcrt.dll"), "_get_heap_handle")));
        return handle ? handle() : nullptr;
    }();
    return heap;
}

// Has to run before the block is freed or reallocated, because afterwards the address may no
// longer be a valid block. The result is dropped: the call is made for the report that heap
// checking gives.
void ValidateBlock(void* block)
{
    if (block && RuntimeHeap())
        HeapValidate(RuntimeHeap(), 0, block);
}

void Insert(Live& live, const void* block)
{
    live[block] = ++All().allocations;
}

// The block at old, moved to block, keeps its number; nothing when old is not live.
void Move(Live& live, const void* old, const void* block)
{
    auto found = live.find(old);
    if (found == live.end())
        return;
    unsigned long long serial = found->second;
    live.erase(found);
    live[block] = serial;
}

// Runs note on the live set of the module that holds caller, if it is watched.
template <typename Note>
void Track(void* caller, Note note)
{
    Blocks& b = All();
    EnterCriticalSection(&b.lock);
    // A critical section lets its owning thread in again, so an allocation made by note itself
    // gets this far. The flag turns it away before it can change a set that is in the middle of an
    // insert or erase.
    if (!b.busy) {
        b.busy = true;
        for (Watched& w : b.modules) {
            if (caller >= w.begin && caller < w.end) {
                note(w.live);
                break;
            }
        }
        b.busy = false;
    }
    LeaveCriticalSection(&b.lock);
}

HGLOBAL WINAPI CountGlobalAlloc(UINT flags, SIZE_T size)
{
    HGLOBAL block = reinterpret_cast<HGLOBAL(WINAPI*)(UINT, SIZE_T)>(All().globalAlloc)(flags, size);
    if (block)
        Track(__builtin_return_address(0), [&](Live& live) { Insert(live, block); });
    return block;
}

HGLOBAL WINAPI CountGlobalReAlloc(HGLOBAL old, SIZE_T size, UINT flags)
{
    HGLOBAL block = reinterpret_cast<HGLOBAL(WINAPI*)(HGLOBAL, SIZE_T, UINT)>(All().globalReAlloc)(old, size, flags);
    if (block && block != old) {
        Track(__builtin_return_address(0), [&](Live& live) { Move(live, old, block); });
    }
    return block;
}

HGLOBAL WINAPI CountGlobalFree(HGLOBAL block)
{
    HGLOBAL result = reinterpret_cast<HGLOBAL(WINAPI*)(HGLOBAL)>(All().globalFree)(block);
    if (!result)
        Track(__builtin_return_address(0), [&](Live& live) { live.erase(block); });
    return result;
}

void* __cdecl CountMalloc(size_t size)
{
    void* block = reinterpret_cast<void*(__cdecl*)(size_t)>(All().mallocProc)(size);
    if (block)
        Track(__builtin_return_address(0), [&](Live& live) { Insert(live, block); });
    return block;
}

void* __cdecl CountCalloc(size_t count, size_t size)
{
    void* block = reinterpret_cast<void*(__cdecl*)(size_t, size_t)>(All().callocProc)(count, size);
    if (block)
        Track(__builtin_return_address(0), [&](Live& live) { Insert(live, block); });
    return block;
}

void* __cdecl CountRealloc(void* old, size_t size)
{
    ValidateBlock(old);
    void* block = reinterpret_cast<void*(__cdecl*)(void*, size_t)>(All().reallocProc)(old, size);
    if (block || size == 0) {
        Track(__builtin_return_address(0), [&](Live& live) {
            if (!old && block)
                Insert(live, block);
            else if (block)
                Move(live, old, block);
            else if (old)
                live.erase(old);
        });
    }
    return block;
}

void __cdecl CountFree(void* block)
{
    ValidateBlock(block);
    reinterpret_cast<void(__cdecl*)(void*)>(All().freeProc)(block);
    if (block)
        Track(__builtin_return_address(0), [&](Live& live) { live.erase(block); });
}

// Hooks one import; the first module hooked gives the real target for all.
void HookOne(HMODULE module, const char* dll, const char* name, void* replacement, void** real)
{
    void* original = nullptr;
    if (support::HookImport(module, dll, name, replacement, &original) && !*real)
        *real = original;
}

}  // namespace

bool ModuleBlocks::Watch(HMODULE module)
{
    Blocks& b = All();
    // A module already watched keeps its live set and its hooks; a second entry for it would split
    // the count.
    for (const Watched& w : b.modules) {
        if (w.module == module)
            return true;
    }
    const IMAGE_NT_HEADERS* nt = support::NtHeaders(module);
    if (!nt)
        return false;
    EnterCriticalSection(&b.lock);
    // Adding the entry allocates and may move the vector, so a counted call arriving from this
    // thread meanwhile must not walk it.
    b.busy = true;
    const BYTE* begin = reinterpret_cast<const BYTE*>(module);
    // The entry comes before the hooks, so that the first call through a hooked import already
    // finds the module's range.
    b.modules.push_back({begin, begin + nt->OptionalHeader.SizeOfImage, module, {}});
    b.busy = false;
    LeaveCriticalSection(&b.lock);
    HookOne(module, "KERNEL32.dll", "GlobalAlloc", reinterpret_cast<void*>(CountGlobalAlloc), &b.globalAlloc);
    HookOne(module, "KERNEL32.dll", "GlobalReAlloc", reinterpret_cast<void*>(CountGlobalReAlloc), &b.globalReAlloc);
    HookOne(module, "KERNEL32.dll", "GlobalFree", reinterpret_cast<void*>(CountGlobalFree), &b.globalFree);
    HookOne(module, "msvcrt.dll", "malloc", reinterpret_cast<void*>(CountMalloc), &b.mallocProc);
    HookOne(module, "msvcrt.dll", "calloc", reinterpret_cast<void*>(CountCalloc), &b.callocProc);
    HookOne(module, "msvcrt.dll", "realloc", reinterpret_cast<void*>(CountRealloc), &b.reallocProc);
    HookOne(module, "msvcrt.dll", "free", reinterpret_cast<void*>(CountFree), &b.freeProc);
    return true;
}

// A module that was never watched gives 0. The entry outlives the module, so the count can still
// be asked for after FreeLibrary; the handle serves only as a key.
size_t ModuleBlocks::Live(HMODULE module)
{
    Blocks& b = All();
    EnterCriticalSection(&b.lock);
    size_t count = 0;
    for (const Watched& w : b.modules) {
        if (w.module == module)
            count = w.live.size();
    }
    LeaveCriticalSection(&b.lock);
    return count;
}

bool ModuleBlocks::Owns(HMODULE module, const void* pointer)
{
    return Serial(module, pointer) != 0;
}

unsigned long long ModuleBlocks::Serial(HMODULE module, const void* pointer)
{
    Blocks& b = All();
    EnterCriticalSection(&b.lock);
    unsigned long long serial = 0;
    for (const Watched& w : b.modules) {
        if (w.module != module)
            continue;
        auto found = w.live.find(pointer);
        if (found != w.live.end())
            serial = found->second;
    }
    LeaveCriticalSection(&b.lock);
    return serial;
}

// ---- the heaps -----------------------------------------------------------------------------

bool HeapsIntact()
{
    HANDLE heaps[256];
    DWORD count = GetProcessHeaps(256, heaps);
    bool intact = true;
    // HeapValidate stands before the && so that it runs for the remaining heaps too after one has
    // failed, and each damaged heap gets its report.
    for (DWORD i = 0; i < count && i < 256; ++i)
        intact = HeapValidate(heaps[i], 0, nullptr) && intact;
    return intact;
}

// ---- the process -------------------------------------------------------------------------

namespace {

// Handle values are multiples of 4. Probing from 4 up to, but not including, 0x10000 makes 16383
// calls, and a handle beyond that range is not counted.
const DWORD kHandleProbeEnd = 0x10000;
const DWORD kHandleStep = 4;

}  // namespace

ProcessResources TakeResources(bool withHandles)
{
    ProcessResources r;
    // First: the first counts of a process make objects of their own (guiobjects.h).
    r.gdiObjects = support::CountGdiObjects();
    r.windows = support::CountWindows();
    DWORD flags = 0;
    if (withHandles) {
        // The field starts at -1 for "not counted", so it is set to 0 before the sum.
        r.handles = 0;
        for (DWORD value = kHandleStep; value < kHandleProbeEnd; value += kHandleStep)
            r.handles += GetHandleInformation(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value)), &flags) ? 1 : 0;
    }
    MEMORY_BASIC_INFORMATION region;
    // Walks the address space region by region until VirtualQuery refuses an address beyond the
    // part open to the process.
    for (const BYTE* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;) {
        // Reserved memory and mapped files or images are left out.
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            r.committed += region.RegionSize;
        const BYTE* next = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize;
        // At the top of the address space the sum can wrap to a low address, which would start the
        // walk over without end.
        if (next <= at)
            break;
        at = next;
    }
    return r;
}

std::string ResourcesText(const ProcessResources& r)
{
    // Handles that were left out show as -1, GDI objects that could not be counted as "?". The
    // size is rounded down to whole KiB: 2047 bytes give 1.
    return std::to_string(r.handles) + " handles, " +
           (r.gdiObjects >= 0 ? std::to_string(r.gdiObjects) : std::string("?")) + " GDI objects, " +
           std::to_string(r.windows) + " windows, " + std::to_string(r.committed / 1024) + " KiB committed";
}

}  // namespace robust
