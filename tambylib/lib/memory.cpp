// Memory blocks by handle, the pointers into them, the caller's own memory as lists
// are read from it (bounded by what the platform says of it at each call), and the
// five memory exports.
#include "memory.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "callerpointer.h"
#include "exportcall.h"
#include "handles.h"
#include "pool.h"
#include "runtime.h"

namespace tamby {

namespace {

// The record behind a memory handle. The bytes lie in the pools at place, which changes when a
// resize moves them while the handle stays the same.
struct Block {
    Placement place;
    DWORD locks = 0;
    WORD type = 0;
    Owner owner = Owner::kCaller;
};

// The bytes of a locked block, or a region of the caller's memory.
struct Span {
    const BYTE* begin = nullptr;
    const BYTE* end = nullptr;
    // The end is excluded, so an empty Span holds no address. That is why assigning Span() is
    // enough to clear a remembered one.
    bool Holds(const BYTE* at) const { return at >= begin && at < end; }
};

struct Blocks {
    HandleSequence sequence{HandleKind::kMemory};
    std::unordered_map<MEMHANDLE, Block> byHandle;
    // Locked blocks by address (blocks never overlap), and the one found last: the
    // lists of an entry buffer are looked up one after another.
    std::vector<Span> locked;
    Span lastFound;
};

Blocks& All()
{
    static Blocks blocks;
    return blocks;
}

// The pointer stays good while other blocks are added, because unordered_map does not move its
// elements, but not after this handle is erased.
Block* Find(MEMHANDLE handle)
{
    auto found = All().byHandle.find(handle);
    return found == All().byHandle.end() ? nullptr : &found->second;
}

// A block the caller owns: one that it may reallocate and free.
Block* FindCallerBlock(MEMHANDLE handle)
{
    Block* block = Find(handle);
    return block && block->owner == Owner::kCaller ? block : nullptr;
}

bool EarlierSpan(const Span& a, const Span& b) { return a.begin < b.begin; }

// Called for the first lock of a block only, so a block appears once. Inserting in address order
// is what lets the lookups use binary search.
void AddLocked(const Placement& place)
{
    // An empty block has no byte that a pointer could lie in, so it is never listed.
    if (place.size == 0)
        return;
    Span span{place.data, place.data + place.size};
    std::vector<Span>& locked = All().locked;
    locked.insert(std::upper_bound(locked.begin(), locked.end(), span, EarlierSpan), span);
}

void RemoveLocked(const Placement& place)
{
    std::vector<Span>& locked = All().locked;
    auto found = std::lower_bound(locked.begin(), locked.end(), Span{place.data, place.data}, EarlierSpan);
    // The address is compared because an empty block was not added, and the search then ends on
    // some other block or at the end.
    if (found != locked.end() && found->begin == place.data)
        locked.erase(found);
    All().lastFound = Span();
}

// False, counted once, when the block's header or guards were written.
bool GuardsChecked(const Block& block)
{
    if (GuardsIntact(block.place))
        return true;
    CountMisuse(Misuse::kDamage);
    // With the guards written afresh, the next check does not count the same damage again.
    RestoreGuards(block.place);
    return false;
}

// Releases a block whatever its lock count; false when its guards were damaged.
bool Forget(MEMHANDLE handle, Block& block)
{
    if (block.locks > 0)
        RemoveLocked(block.place);
    // The guards must be checked before ReleasePlacement, which overwrites the whole block with
    // poison. The erase comes last because block refers to the entry it removes.
    bool intact = GuardsChecked(block);
    ReleasePlacement(block.place);
    All().byHandle.erase(handle);
    return intact;
}

// TAMBY_OK when a block of size bytes may be had now (the allocation is counted), else
// what refuses it: more than a block may hold (not counted), or an injected fault.
STATUS MayAllocate(DWORD size)
{
    if (size > TAMBY_MAXALLOC)
        return TAMBY_ERR_NO_MEMORY;
    STATUS fault = TAMBY_OK;
    if (!CountAllocation(&fault))
        return fault;
    return TAMBY_OK;
}

}  // namespace

STATUS NewBlock(DWORD size, WORD type, Owner owner, MEMHANDLE* out)
{
    STATUS status = MayAllocate(size);
    if (status != TAMBY_OK)
        return status;
    Block block;
    if (!PlaceBlock(size, &block.place))
        return TAMBY_ERR_NO_MEMORY;
    block.type = type;
    block.owner = owner;
    MEMHANDLE handle = All().sequence.Next();
    All().byHandle[handle] = block;
    *out = handle;
    return TAMBY_OK;
}

STATUS NewBlockWith(const void* data, DWORD size, WORD type, Owner owner, MEMHANDLE* out)
{
    return NewBlock(size, type, owner, out, [&](BYTE* bytes) {
        // An empty source may come with a null data pointer, which memcpy must not be given even
        // for 0 bytes.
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

bool BlockSize(MEMHANDLE handle, DWORD* size)
{
    Block* block = Find(handle);
    if (!block)
        return false;
    *size = block->place.size;
    return true;
}

// The handle must name an existing block, as the result of Find is used untested. The template
// NewBlock calls this right after creating the block.
BYTE* BytesForFill(MEMHANDLE handle)
{
    return Find(handle)->place.data;
}

bool FindLocked(const void* pointer, size_t size, size_t* available)
{
    if (!pointer)
        return false;
    const BYTE* at = static_cast<const BYTE*>(pointer);
    Blocks& blocks = All();
    if (!blocks.lastFound.Holds(at)) {
        const std::vector<Span>& locked = blocks.locked;
        // Finds the first block that begins after at; only the one before it can hold the address.
        // With blocks at 100 and 200, address 150 finds 200 and steps back to 100.
        auto next = std::upper_bound(locked.begin(), locked.end(), Span{at, at}, EarlierSpan);
        if (next == locked.begin() || !(--next)->Holds(at))
            return false;
        blocks.lastFound = *next;
    }
    size_t rest = static_cast<size_t>(blocks.lastFound.end - at);
    if (size > rest)
        return false;
    *available = rest;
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
    return Export([&]() -> STATUS {
        if (!memory || !CallerWritesOut(memory))
            return TAMBY_ERR_BAD_PARAM;
        *memory = 0;
        return NewBlock(size, type, Owner::kCaller, memory);
    });
}

STATUS WINAPI OSMemRealloc(MEMHANDLE memory, DWORD size)
{
    return ExportOn(FindCallerBlock, memory, [&](Block* block) -> STATUS {
        if (block->locks > 0)
            return Refuse(Misuse::kLockedRelease, TAMBY_ERR_LOCKED);
        if (!GuardsChecked(*block))
            return TAMBY_ERR_DAMAGED;
        STATUS status = MayAllocate(size);
        if (status != TAMBY_OK)
            return status;
        return ResizeBlock(&block->place, size) ? TAMBY_OK : TAMBY_ERR_NO_MEMORY;
    });
}

STATUS WINAPI OSMemFree(MEMHANDLE memory)
{
    // Not a plain look-up: a handle freed before is counted as a double free.
    return Export([&]() -> STATUS {
        Block* block = Find(memory);
        if (!block)
            return Refuse(All().sequence.Issued(memory) ? Misuse::kDoubleFree : Misuse::kBadHandle,
                          TAMBY_ERR_BAD_HANDLE);
        if (block->owner != Owner::kCaller)
            return Refuse(Misuse::kBadHandle, TAMBY_ERR_BAD_HANDLE);
        if (block->locks > 0)
            return Refuse(Misuse::kLockedRelease, TAMBY_ERR_LOCKED);
        // A damaged block is still released: the damage is counted, not kept.
        return Forget(memory, *block) ? TAMBY_OK : TAMBY_ERR_DAMAGED;
    });
}

void* WINAPI OSLockObject(MEMHANDLE memory)
{
    return ExportOn<void*>(nullptr, Find, memory, [&](Block* block) -> void* {
        if (block->locks == 0)
            AddLocked(block->place);
        ++block->locks;
        return block->place.data;
    });
}

BOOL WINAPI OSUnlockObject(MEMHANDLE memory)
{
    return ExportOn<BOOL>(FALSE, Find, memory, [&](Block* block) -> BOOL {
        if (block->locks == 0) {
            CountMisuse(Misuse::kUnlockUnlocked);
            return FALSE;
        }
        bool intact = GuardsChecked(*block);
        if (--block->locks == 0)
            RemoveLocked(block->place);
        return intact ? TRUE : FALSE;
    });
}
