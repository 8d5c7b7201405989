// Memory blocks and the five memory exports.
#include "memory.h"

#include <cstring>
#include <map>
#include <unordered_map>

#include "handles.h"
#include "runtime.h"

namespace tamby {

namespace {

struct Block {
    HGLOBAL global = nullptr;
    DWORD size = 0;
    DWORD locks = 0;
    WORD type = 0;
    Owner owner = Owner::kCaller;
    BYTE* address = nullptr;  // while locked
};

struct Blocks {
    HandleSequence sequence{HandleKind::kMemory};
    std::unordered_map<MEMHANDLE, Block> byHandle;
    std::map<const BYTE*, MEMHANDLE> lockedByAddress;
};

Blocks& All()
{
    static Blocks blocks;
    return blocks;
}

Block* Find(MEMHANDLE handle)
{
    auto found = All().byHandle.find(handle);
    return found == All().byHandle.end() ? nullptr : &found->second;
}

// A zero-byte block still gets one byte, so that it has an address when locked.
SIZE_T AllocationSize(DWORD size) { return size == 0 ? 1 : size; }

void Forget(MEMHANDLE handle, Block& block)
{
    if (block.locks > 0) {
        All().lockedByAddress.erase(block.address);
        GlobalUnlock(block.global);
    }
    GlobalFree(block.global);
    All().byHandle.erase(handle);
}

}  // namespace

STATUS NewBlock(DWORD size, WORD type, Owner owner, MEMHANDLE* out)
{
    if (size > TAMBY_MAXALLOC)
        return TAMBY_ERR_NO_MEMORY;
    STATUS fault = TAMBY_OK;
    if (!CountAllocation(&fault))
        return fault;
    HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, AllocationSize(size));
    if (!global)
        return TAMBY_ERR_NO_MEMORY;
    MEMHANDLE handle = All().sequence.Next();
    Block& block = All().byHandle[handle];
    block.global = global;
    block.size = size;
    block.type = type;
    block.owner = owner;
    *out = handle;
    return TAMBY_OK;
}

STATUS NewBlockWith(const void* data, DWORD size, WORD type, Owner owner, MEMHANDLE* out)
{
    return NewBlock(size, type, owner, out, [&](BYTE* bytes) {
        if (size > 0)
            memcpy(bytes, data, size);
        return static_cast<STATUS>(TAMBY_OK);
    });
}

void ReleaseBlock(MEMHANDLE handle)
{
    Block* block = Find(handle);
    if (block)
        Forget(handle, *block);
}

bool BlockLocks(MEMHANDLE handle, DWORD* locks)
{
    Block* block = Find(handle);
    if (!block)
        return false;
    *locks = block->locks;
    return true;
}

BYTE* PinForFill(MEMHANDLE handle)
{
    Block* block = Find(handle);
    return block ? static_cast<BYTE*>(GlobalLock(block->global)) : nullptr;
}

void UnpinAfterFill(MEMHANDLE handle)
{
    Block* block = Find(handle);
    if (block)
        GlobalUnlock(block->global);
}

bool FindLocked(const void* pointer, size_t size, size_t* available)
{
    if (!pointer)
        return false;
    const BYTE* at = static_cast<const BYTE*>(pointer);
    auto& locked = All().lockedByAddress;
    auto next = locked.upper_bound(at);
    if (next == locked.begin())
        return false;
    --next;
    const Block* block = Find(next->second);
    if (!block)
        return false;
    size_t offset = static_cast<size_t>(at - next->first);
    if (offset >= block->size || size > block->size - offset)
        return false;
    *available = block->size - offset;
    return true;
}

bool ReadableBytes(const void* pointer, size_t* available)
{
    if (!pointer)
        return false;
    if (FindLocked(pointer, 1, available))
        return true;
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(pointer, &region, sizeof region) != sizeof region || region.State != MEM_COMMIT)
        return false;
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    if (!(region.Protect & readable) || (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)))
        return false;
    const BYTE* end = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize;
    *available = static_cast<size_t>(end - static_cast<const BYTE*>(pointer));
    return true;
}

void CountBlocks(DWORD* callerBlocks, DWORD* locks)
{
    *callerBlocks = 0;
    *locks = 0;
    for (const auto& entry : All().byHandle) {
        if (entry.second.owner == Owner::kCaller)
            ++*callerBlocks;
        *locks += entry.second.locks;
    }
}

}  // namespace tamby

using namespace tamby;

STATUS WINAPI OSMemAlloc(WORD type, DWORD size, MEMHANDLE* memory)
{
    Call call;
    if (call.Failed())
        return call.Status();
    if (!memory)
        return TAMBY_ERR_BAD_PARAM;
    *memory = 0;
    return NewBlock(size, type, Owner::kCaller, memory);
}

STATUS WINAPI OSMemRealloc(MEMHANDLE memory, DWORD size)
{
    Call call;
    if (call.Failed())
        return call.Status();
    Block* block = Find(memory);
    if (!block || block->owner != Owner::kCaller)
        return TAMBY_ERR_BAD_HANDLE;
    if (block->locks > 0)
        return TAMBY_ERR_LOCKED;
    if (size > TAMBY_MAXALLOC)
        return TAMBY_ERR_NO_MEMORY;
    STATUS fault = TAMBY_OK;
    if (!CountAllocation(&fault))
        return fault;
    HGLOBAL grown = GlobalReAlloc(block->global, AllocationSize(size), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown)
        return TAMBY_ERR_NO_MEMORY;
    block->global = grown;
    block->size = size;
    return TAMBY_OK;
}

STATUS WINAPI OSMemFree(MEMHANDLE memory)
{
    Call call;
    if (call.Failed())
        return call.Status();
    Block* block = Find(memory);
    if (!block || block->owner != Owner::kCaller)
        return TAMBY_ERR_BAD_HANDLE;
    if (block->locks > 0)
        return TAMBY_ERR_LOCKED;
    Forget(memory, *block);
    return TAMBY_OK;
}

void* WINAPI OSLockObject(MEMHANDLE memory)
{
    Call call;
    if (call.Failed())
        return nullptr;
    Block* block = Find(memory);
    if (!block)
        return nullptr;
    if (block->locks == 0) {
        block->address = static_cast<BYTE*>(GlobalLock(block->global));
        if (!block->address)
            return nullptr;
        All().lockedByAddress[block->address] = memory;
    }
    ++block->locks;
    return block->address;
}

BOOL WINAPI OSUnlockObject(MEMHANDLE memory)
{
    Call call;
    if (call.Failed())
        return FALSE;
    Block* block = Find(memory);
    if (!block || block->locks == 0)
        return FALSE;
    if (--block->locks == 0) {
        All().lockedByAddress.erase(block->address);
        GlobalUnlock(block->global);
        block->address = nullptr;
    }
    return TRUE;
}
