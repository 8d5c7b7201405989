// Memory blocks handed out by the library: movable global-memory blocks behind their
// own handles, with lock counts. Caller-owned blocks are freed with OSMemFree;
// note-owned blocks (item values) are released by TBXNoteClose.
#ifndef TAMBYLIB_LIB_MEMORY_H
#define TAMBYLIB_LIB_MEMORY_H

#include <cstddef>

#include "tambyapi.h"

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
// The lock count of a block; false when the handle names no block.
bool BlockLocks(MEMHANDLE handle, DWORD* locks);

// True when [pointer, pointer + size) lies inside one locked block; *available gets
// the bytes from pointer to the end of that block.
bool FindLocked(const void* pointer, size_t size, size_t* available);

// The bytes that may be read at pointer: to the end of the locked block that holds it,
// or, for the caller's own memory, to the end of its committed readable region (so a
// read stays in mapped memory; the caller vouches for its own layout).
bool ReadableBytes(const void* pointer, size_t* available);

void CountBlocks(DWORD* callerBlocks, DWORD* locks);

// Internal access for NewBlock's fill: the bytes of a block while it is being filled.
BYTE* PinForFill(MEMHANDLE handle);
void UnpinAfterFill(MEMHANDLE handle);

template <typename Fill>
STATUS NewBlock(DWORD size, WORD type, Owner owner, MEMHANDLE* out, Fill fill)
{
    MEMHANDLE handle = 0;
    STATUS status = NewBlock(size, type, owner, &handle);
    if (status != TAMBY_OK)
        return status;
    BYTE* bytes = PinForFill(handle);
    status = bytes ? fill(bytes) : static_cast<STATUS>(TAMBY_ERR_NO_MEMORY);
    if (bytes)
        UnpinAfterFill(handle);
    if (status != TAMBY_OK) {
        ReleaseBlock(handle);
        return status;
    }
    *out = handle;
    return TAMBY_OK;
}

}  // namespace tamby

#endif
