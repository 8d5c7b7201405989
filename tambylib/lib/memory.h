// Memory blocks handed out by the library: opaque handles with lock counts, whose
// bytes lie in the library's own pools (pool.h). Caller-owned blocks are freed with
// OSMemFree; note-owned blocks (item values) are released by TBXNoteClose.
#ifndef TAMBYLIB_LIB_MEMORY_H
#define TAMBYLIB_LIB_MEMORY_H

#include <cstddef>

#include "corvane/client/tambyapi.h"

namespace tamby {

enum class Owner { kCaller, kNote };

// A new zero-filled block of size bytes (an allocation, so it may be an injected
// fault). When fill is given it receives the block's bytes to write and its status
// decides: on failure the block is released again.
template <typename Fill>
STATUS NewBlock(DWORD size, WORD type, Owner owner, MEMHANDLE* out, Fill fill);
STATUS NewBlock(DWORD size, WORD type, Owner owner, MEMHANDLE* out);
STATUS NewBlockWith(const void* data, DWORD size, WORD type, Owner owner, MEMHANDLE* out);

// Releases a block whatever its owner and lock count (for owners of note blocks).
void ReleaseBlock(MEMHANDLE handle);
// The lock count and the size of a block; false when the handle names no block.
bool BlockLocks(MEMHANDLE handle, DWORD* locks);
bool BlockSize(MEMHANDLE handle, DWORD* size);

// True when [pointer, pointer + size) lies inside one locked block; *available gets
// the bytes from pointer to the end of that block.
bool FindLocked(const void* pointer, size_t size, size_t* available);

void CountBlocks(DWORD* callerBlocks, DWORD* locks);

// Internal access for NewBlock's fill: the bytes of a block while it is being filled.
BYTE* BytesForFill(MEMHANDLE handle);

template <typename Fill>
STATUS NewBlock(DWORD size, WORD type, Owner owner, MEMHANDLE* out, Fill fill)
{
    MEMHANDLE handle = 0;
    STATUS status = NewBlock(size, type, owner, &handle);
    if (status != TAMBY_OK)
        return status;
    status = fill(BytesForFill(handle));
    if (status != TAMBY_OK) {
        ReleaseBlock(handle);
        return status;
    }
    *out = handle;
    return TAMBY_OK;
}

}  // namespace tamby

#endif
