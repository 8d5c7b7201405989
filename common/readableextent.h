// How far memory may be read from a pointer: to the end of the committed, readable
// region that holds it. Where the client library reports no size for memory it hands
// out, this is the bound its bytes are read within.
#ifndef COMMON_READABLEEXTENT_H
#define COMMON_READABLEEXTENT_H

#include <windows.h>

inline bool IsReadableRegion(const MEMORY_BASIC_INFORMATION& region)
{
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return region.State == MEM_COMMIT && (region.Protect & readable) &&
           !(region.Protect & (PAGE_GUARD | PAGE_NOACCESS));
}

// Bytes from pointer to the end of its readable region; 0 when it lies in none.
inline DWORD ReadableExtent(const void* pointer)
{
    MEMORY_BASIC_INFORMATION region;
    if (!pointer || VirtualQuery(pointer, &region, sizeof region) != sizeof region || !IsReadableRegion(region))
        return 0;
    const BYTE* end = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize;
    return static_cast<DWORD>(end - static_cast<const BYTE*>(pointer));
}

#endif
