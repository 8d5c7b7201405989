// The bound of caller pointers: one VirtualQuery per pointer, at the call.
#include "callerpointer.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "memory.h"
#include "pool.h"
#include "runtime.h"

namespace tamby {

namespace {

// Bytes from at to the end of the committed region that holds it, when that region
// may be accessed so; 0 when it lies in none.
size_t RegionExtent(const BYTE* at, Access access)
{
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(at, &region, sizeof region) != sizeof region || region.State != MEM_COMMIT ||
        !(region.Protect & (access == Access::kWrite ? writable : readable)) ||
        (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)))
        return 0;
    return static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize - at;
}

}  // namespace

size_t CallerExtent(const void* pointer, size_t wanted, Access access)
{
    if (!pointer || wanted == 0)
        return 0;
    const BYTE* at = static_cast<const BYTE*>(pointer);
    size_t available = 0;
    if (FindLocked(at, 1, &available))
        return std::min(available, wanted);
    if (InPools(at))
        return 0;
    // TrustCallerMemory (benchmarks only): the caller's memory is taken as given,
    // without asking, as a client that does not bound it takes it.
    if (CurrentSettings().trustCallerMemory)
        return wanted;
    return std::min(RegionExtent(at, access), wanted);
}

bool CallerReads(const void* pointer, size_t size)
{
    if (size == 0 || CallerExtent(pointer, size, Access::kRead) == size)
        return true;
    CountMisuse(Misuse::kUnreadablePointer);
    return false;
}

bool CallerWrites(void* pointer, size_t size)
{
    if (size == 0 || CallerExtent(pointer, size, Access::kWrite) == size)
        return true;
    CountMisuse(Misuse::kUnwritablePointer);
    return false;
}

bool CallerText(const char* text, size_t most, size_t* length)
{
    size_t available = CallerExtent(text, most, Access::kRead);
    *length = available ? strnlen(text, available) : 0;
    if (*length < available || available == most)
        return true;
    CountMisuse(Misuse::kUnreadablePointer);
    return false;
}

}  // namespace tamby
