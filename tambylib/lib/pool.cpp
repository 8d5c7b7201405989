// Placing blocks in the library's own regions (see pool.h).
#include "pool.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "runtime.h"

namespace tamby {

namespace {

constexpr BYTE kGuardByte = 0xFD;
constexpr BYTE kPoisonByte = 0xDD;
constexpr DWORD kHeaderMagic = 0x4B4C4254;  // "TBLK"
constexpr DWORD kRearGuard = 8;             // the least rear guard
constexpr DWORD kPage = 4096;
constexpr DWORD kArenaBytes = 1 << 20;
constexpr DWORD kSmallestClass = 64;
constexpr DWORD kLargestClass = 256 * 1024;  // larger blocks of the packed layout get regions of their own
// Released blocks wait this long (whichever limit is reached first) before their
// room is used again.
constexpr size_t kHeldBlocks = 64;
constexpr size_t kHeldBytes = 1 << 20;

// The start of every block; the rest of the header up to the front guard is guard.
struct Header {
    DWORD magic;
    DWORD size;  // the caller's bytes
    DWORD room;  // bytes from the caller's bytes to the end of the block
    DWORD spare;
};

struct Geometry {
    DWORD header;  // the header and its padding
    DWORD front;   // the front guard
};

const Geometry& Shape()
{
    static const Geometry packed = {sizeof(Header), 8};
    static const Geometry spread = {32, 16};
    return CurrentLayout() == Layout::kSpread ? spread : packed;
}

DWORD RoundUp(DWORD value, DWORD unit) { return (value + unit - 1) / unit * unit; }

// Size classes of the packed layout: quarter steps between powers of two from 64
// bytes (64, 80, 96, 112, 128, 160, ...), so that a block wastes at most a fifth.
int ClassOf(DWORD total)
{
    if (total <= kSmallestClass)
        return 0;
    int log = 31 - __builtin_clz(total - 1);  // 2^log < total <= 2^(log + 1)
    DWORD step = 1u << (log - 2);
    return (log - 6) * 4 + static_cast<int>((total - 1 - (1u << log)) / step) + 1;
}

DWORD ClassBytes(int index)
{
    if (index == 0)
        return kSmallestClass;
    int log = (index - 1) / 4 + 6;
    return (1u << log) + static_cast<DWORD>((index - 1) % 4 + 1) * (1u << (log - 2));
}

// Free blocks wait in a list per class and held blocks in a ring, both in the library's
// heap: nothing a caller writes into a block's room is ever followed as a link.
struct Pools {
    std::vector<std::vector<BYTE*>> free = std::vector<std::vector<BYTE*>>(ClassOf(kLargestClass) + 1);  // by class
    BYTE* arena = nullptr;
    DWORD arenaUsed = 0;
    std::map<const BYTE*, const BYTE*> regions;  // begin -> end
    std::vector<Placement> held = std::vector<Placement>(kHeldBlocks);
    size_t heldFirst = 0;
    size_t heldCount = 0;
    size_t heldBytes = 0;
};

Pools& All()
{
    static Pools pools;
    return pools;
}

// bytes committed; with a fence, one more page reserved after them and never
// committed, so that nothing that follows the region in the address space is
// readable from its end.
BYTE* NewRegion(DWORD bytes, bool fence = false)
{
    DWORD reserved = bytes + (fence ? kPage : 0);
    BYTE* region = static_cast<BYTE*>(VirtualAlloc(nullptr, reserved, MEM_RESERVE, PAGE_NOACCESS));
    if (!region)
        return nullptr;
    if (!VirtualAlloc(region, bytes, MEM_COMMIT, PAGE_READWRITE)) {
        VirtualFree(region, 0, MEM_RELEASE);
        return nullptr;
    }
    All().regions[region] = region + reserved;
    return region;
}

void FreeRegion(BYTE* region)
{
    VirtualFree(region, 0, MEM_RELEASE);
    All().regions.erase(region);
}

BYTE* Carve(DWORD bytes)
{
    Pools& pools = All();
    if (!pools.arena || pools.arenaUsed + bytes > kArenaBytes) {
        BYTE* arena = NewRegion(kArenaBytes);
        if (!arena)
            return nullptr;
        pools.arena = arena;  // the rest of the old arena stays unused
        pools.arenaUsed = 0;
    }
    BYTE* start = pools.arena + pools.arenaUsed;
    pools.arenaUsed += bytes;
    return start;
}

// Every byte is value when the first is and each equals the next.
bool AllBytes(const BYTE* bytes, size_t count, BYTE value)
{
    return count == 0 || (bytes[0] == value && memcmp(bytes, bytes + 1, count - 1) == 0);
}

// Poison of a freed room that changed: a write past a neighbour, or into memory the
// caller had freed. It is counted and laid again, so that the same damage is not
// counted a second time by a later check of the room.
void CheckPoison(BYTE* start, size_t total)
{
    if (!AllBytes(start, total, kPoisonByte)) {
        CountMisuse(Misuse::kDamage);
        memset(start, kPoisonByte, total);
    }
}

BYTE* RearGuard(const Placement& block) { return block.data + block.size; }
size_t RearGuardBytes(const Placement& block) { return static_cast<size_t>(block.start + block.total - RearGuard(block)); }
DWORD RoomOf(const Placement& block) { return static_cast<DWORD>(block.start + block.total - block.data); }

// Where a block of size bytes goes: a class block of the packed layout, or a region
// of its own.
bool Locate(DWORD size, Placement* out)
{
    const Geometry& shape = Shape();
    Placement block;
    DWORD overhead = shape.header + shape.front;
    if (CurrentLayout() == Layout::kSpread) {
        // The caller's bytes end on an 8-byte boundary, their rear guard at the end of
        // the region.
        DWORD total = overhead + RoundUp(size, 8) + kRearGuard;
        DWORD regionBytes = RoundUp(total, kPage);
        block.region = NewRegion(regionBytes, true);
        if (!block.region)
            return false;
        block.total = total;
        block.start = block.region + regionBytes - total;
    } else if (overhead + size + kRearGuard <= kLargestClass) {
        int index = ClassOf(overhead + size + kRearGuard);
        block.total = ClassBytes(index);
        std::vector<BYTE*>& free = All().free[index];
        if (!free.empty()) {
            block.start = free.back();
            free.pop_back();
            CheckPoison(block.start, block.total);
        } else {
            block.start = Carve(block.total);
        }
        if (!block.start)
            return false;
    } else {
        block.total = RoundUp(overhead + size + kRearGuard, kPage);
        block.region = NewRegion(block.total);
        if (!block.region)
            return false;
        block.start = block.region;
    }
    block.data = block.start + overhead;
    block.size = size;
    *out = block;
    return true;
}

// A block that waited long enough: its room is used again.
void Recycle(const Placement& block)
{
    CheckPoison(block.start, block.total);
    if (block.region) {
        FreeRegion(block.region);
        return;
    }
    All().free[ClassOf(block.total)].push_back(block.start);
}

}  // namespace

Layout CurrentLayout()
{
    static const Layout layout = [] {
        char value[8] = "";
        DWORD length = GetEnvironmentVariableA("TAMBY_LAYOUT", value, sizeof value);
        return length == 1 && value[0] == '2' ? Layout::kSpread : Layout::kPacked;
    }();
    return layout;
}

void CheckFreedRooms()
{
    Pools& pools = All();
    for (size_t i = 0; i < pools.heldCount; ++i) {
        const Placement& block = pools.held[(pools.heldFirst + i) % kHeldBlocks];
        CheckPoison(block.start, block.total);
    }
    for (size_t index = 0; index < pools.free.size(); ++index) {
        for (BYTE* start : pools.free[index])
            CheckPoison(start, ClassBytes(static_cast<int>(index)));
    }
}

bool PlaceBlock(DWORD size, Placement* out)
{
    Placement block;
    if (!Locate(size, &block))
        return false;
    memset(block.data, 0, size);
    RestoreGuards(block);
    *out = block;
    return true;
}

bool ResizeBlock(Placement* block, DWORD size)
{
    if (static_cast<ULONGLONG>(size) + kRearGuard <= RoomOf(*block)) {
        if (size > block->size)
            memset(block->data + block->size, 0, size - block->size);
        block->size = size;
        RestoreGuards(*block);
        return true;
    }
    Placement moved;
    if (!PlaceBlock(size, &moved))
        return false;
    memcpy(moved.data, block->data, std::min(size, block->size));
    ReleasePlacement(*block);
    *block = moved;
    return true;
}

void ReleasePlacement(const Placement& block)
{
    Pools& pools = All();
    memset(block.start, kPoisonByte, block.total);
    while (pools.heldCount > 0 && (pools.heldCount == kHeldBlocks || pools.heldBytes + block.total > kHeldBytes)) {
        Placement oldest = pools.held[pools.heldFirst];
        pools.heldFirst = (pools.heldFirst + 1) % kHeldBlocks;
        --pools.heldCount;
        pools.heldBytes -= oldest.total;
        Recycle(oldest);
    }
    pools.held[(pools.heldFirst + pools.heldCount) % kHeldBlocks] = block;
    ++pools.heldCount;
    pools.heldBytes += block.total;
}

bool GuardsIntact(const Placement& block)
{
    const Geometry& shape = Shape();
    Header header;
    memcpy(&header, block.start, sizeof header);
    return header.magic == kHeaderMagic && header.size == block.size && header.room == RoomOf(block) &&
           AllBytes(block.start + sizeof header, shape.header - sizeof header + shape.front, kGuardByte) &&
           AllBytes(RearGuard(block), RearGuardBytes(block), kGuardByte);
}

void RestoreGuards(const Placement& block)
{
    const Geometry& shape = Shape();
    Header header = {kHeaderMagic, block.size, RoomOf(block), 0};
    memcpy(block.start, &header, sizeof header);
    memset(block.start + sizeof header, kGuardByte, shape.header - sizeof header + shape.front);
    memset(RearGuard(block), kGuardByte, RearGuardBytes(block));
}

bool InPools(const void* pointer)
{
    const BYTE* at = static_cast<const BYTE*>(pointer);
    const auto& regions = All().regions;
    auto next = regions.upper_bound(at);
    if (next == regions.begin())
        return false;
    --next;
    return at < next->second;
}

}  // namespace tamby
