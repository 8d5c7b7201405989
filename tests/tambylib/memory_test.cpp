// Blocks behind opaque handles in the library's own memory: lock counts, guard bytes,
// poisoned and held-back freed memory, and misuse refused and counted by kind.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "common/readableextent.h"
#include "tambylib/format/stored.h"
#include "tests/support/accessviolations.h"
#include "tests/support/libraryfixture.h"

using libtest::ClientFolder;
using libtest::Session;

namespace {

const BYTE kPoison = 0xDD;

class TambylibMemory : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(libtest::NothingHeld()); }
    ClientFolder folder{"memory"};
    Session session;
};

MEMHANDLE Allocate(DWORD size)
{
    MEMHANDLE memory = 0;
    EXPECT_EQ(TAMBY_OK, OSMemAlloc(TAMBY_BLOCK_TYPE_WORKSPACE, size, &memory));
    return memory;
}

bool SpreadLayout()
{
    char layout[8] = "";
    return GetEnvironmentVariableA("TAMBY_LAYOUT", layout, sizeof layout) == 1 && layout[0] == '2';
}

// A block the caller holds, with the byte it was filled with.
struct Held {
    MEMHANDLE memory;
    DWORD size;
    BYTE fill;
};

// Whether every byte of the block is value.
bool HoldsOnly(MEMHANDLE memory, DWORD size, BYTE value)
{
    const BYTE* bytes = static_cast<const BYTE*>(OSLockObject(memory));
    if (!bytes)
        return false;
    bool same = std::all_of(bytes, bytes + size, [&](BYTE b) { return b == value; });
    OSUnlockObject(memory);
    return same;
}

}  // namespace

TEST_F(TambylibMemory, LockCountsNestAndGuardFreeAndRealloc)
{
    MEMHANDLE memory = Allocate(16);
    BYTE* first = static_cast<BYTE*>(OSLockObject(memory));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, OSLockObject(memory));
    EXPECT_EQ(2u, libtest::Diagnostics().locks);
    EXPECT_TRUE(OSUnlockObject(memory));
    EXPECT_EQ(TAMBY_ERR_LOCKED, OSMemFree(memory));
    EXPECT_EQ(TAMBY_ERR_LOCKED, OSMemRealloc(memory, 32));
    EXPECT_TRUE(OSUnlockObject(memory));
    EXPECT_FALSE(OSUnlockObject(memory));  // count already 0
    EXPECT_EQ(0u, libtest::Diagnostics().locks);
    EXPECT_EQ(TAMBY_OK, OSMemFree(memory));
    EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, OSMemFree(memory));
    EXPECT_EQ(nullptr, OSLockObject(memory));
    EXPECT_FALSE(OSUnlockObject(memory));
    EXPECT_EQ("bad handles 2, double frees 1, unlocks of unlocked blocks 1, releases of locked blocks 2",
              libtest::TakeRefused());
}

// Growth in place and growth that moves the bytes (into a region of their own), then
// shrinking: the handle stays, the bytes are kept, new bytes are zero.
TEST_F(TambylibMemory, ReallocKeepsHandleAndContentsAndZeroFillsGrowth)
{
    MEMHANDLE memory = Allocate(452);
    DWORD kept = 452;
    for (DWORD size : {460u, 828u, 300u * 1024, 100u}) {
        SCOPED_TRACE(size);
        BYTE* bytes = static_cast<BYTE*>(OSLockObject(memory));
        ASSERT_NE(nullptr, bytes);
        for (DWORD i = 0; i < kept; ++i)
            bytes[i] = static_cast<BYTE>(i % 251);
        EXPECT_TRUE(OSUnlockObject(memory));
        ASSERT_EQ(TAMBY_OK, OSMemRealloc(memory, size));
        DWORD reported = 0;
        EXPECT_EQ(TAMBY_OK, TambyBlockSize(memory, &reported));
        EXPECT_EQ(size, reported);
        bytes = static_cast<BYTE*>(OSLockObject(memory));
        ASSERT_NE(nullptr, bytes);
        for (DWORD i = 0; i < size; ++i)
            ASSERT_EQ(i < kept ? static_cast<BYTE>(i % 251) : 0, bytes[i]) << i;
        EXPECT_TRUE(OSUnlockObject(memory));
        kept = size;
    }
    EXPECT_EQ(TAMBY_OK, OSMemFree(memory));
}

TEST_F(TambylibMemory, BadHandlesAndSizesAreRefused)
{
    MEMHANDLE memory = 0;
    EXPECT_EQ(TAMBY_ERR_BAD_PARAM, OSMemAlloc(0, 4, nullptr));
    EXPECT_EQ(TAMBY_ERR_NO_MEMORY, OSMemAlloc(0, TAMBY_MAXALLOC + 1, &memory));
    EXPECT_EQ(0u, memory);
    for (MEMHANDLE wrong : {0u, 1u, 0x40FFFFFFu, 0x10000001u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, OSMemFree(wrong));
        EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, OSMemRealloc(wrong, 4));
        EXPECT_EQ(nullptr, OSLockObject(wrong));
        EXPECT_FALSE(OSUnlockObject(wrong));
    }
    EXPECT_EQ("bad handles 20", libtest::TakeRefused());
    memory = Allocate(4);
    EXPECT_EQ(TAMBY_ERR_NO_MEMORY, OSMemRealloc(memory, TAMBY_MAXALLOC + 1));
    EXPECT_EQ(TAMBY_OK, OSMemFree(memory));
}

TEST_F(TambylibMemory, AnEmptyBlockCanBeLocked)
{
    MEMHANDLE memory = Allocate(0);
    EXPECT_NE(nullptr, OSLockObject(memory));
    EXPECT_TRUE(OSUnlockObject(memory));
    EXPECT_EQ(TAMBY_OK, OSMemFree(memory));
}

// The pointer a lock gives is no platform block and no start of an allocation: only
// the library knows where its block begins and how long it is.
TEST_F(TambylibMemory, BytesLieBehindAHeaderOfTheLibrarysOwn)
{
    for (DWORD size : {1u, 100u, 70000u, 400000u}) {
        SCOPED_TRACE(size);
        MEMHANDLE memory = Allocate(size);
        EXPECT_NE(0u, memory & 0xF0000000) << "a number of the library's, not a pointer";
        BYTE* bytes = static_cast<BYTE*>(OSLockObject(memory));
        ASSERT_NE(nullptr, bytes);
        EXPECT_EQ(nullptr, GlobalHandle(bytes));
        MEMORY_BASIC_INFORMATION region;
        ASSERT_EQ(sizeof region, VirtualQuery(bytes, &region, sizeof region));
        EXPECT_NE(static_cast<void*>(bytes), region.AllocationBase);
        EXPECT_EQ(static_cast<DWORD>(MEM_PRIVATE), region.Type);
        DWORD reported = 0;
        EXPECT_EQ(TAMBY_OK, TambyBlockSize(memory, &reported));
        EXPECT_EQ(size, reported);
        EXPECT_TRUE(OSUnlockObject(memory));
        EXPECT_EQ(TAMBY_OK, OSMemFree(memory));
    }
}

// A byte written just before or just after a block's bytes is found by the next
// unlock, realloc or free: the call reports it, and the damage is counted once.
TEST_F(TambylibMemory, GuardDamageIsFoundAtUnlockReallocAndFree)
{
    enum Call { kUnlock, kRealloc, kFree };
    struct Case {
        const char* name;
        int offset;  // from the block's first byte
        Call call;
    } cases[] = {
        {"before, unlock", -1, kUnlock},      {"after, unlock", 24, kUnlock},
        {"before, realloc", -8, kRealloc},    {"after, realloc", 31, kRealloc},
        {"header, free", -20, kFree},         {"after, free", 24, kFree},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MEMHANDLE memory = Allocate(24);
        BYTE* bytes = static_cast<BYTE*>(OSLockObject(memory));
        ASSERT_NE(nullptr, bytes);
        if (c.call != kUnlock) {
            EXPECT_TRUE(OSUnlockObject(memory));
        }
        bytes[c.offset] ^= 0x5A;
        switch (c.call) {
        case kUnlock:
            EXPECT_FALSE(OSUnlockObject(memory));
            EXPECT_EQ(0u, libtest::Diagnostics().locks) << "the unlock is made all the same";
            EXPECT_EQ(TAMBY_OK, OSMemFree(memory)) << "the guards were restored";
            break;
        case kRealloc:
            EXPECT_EQ(TAMBY_ERR_DAMAGED, OSMemRealloc(memory, 48));
            EXPECT_EQ(TAMBY_OK, OSMemFree(memory));
            break;
        case kFree:
            EXPECT_EQ(TAMBY_ERR_DAMAGED, OSMemFree(memory));
            EXPECT_EQ(0u, libtest::Diagnostics().memoryBlocks) << "released all the same";
            break;
        }
        EXPECT_EQ("damaged blocks 1", libtest::TakeRefused());
    }
}

// Freed bytes are poisoned and their room is held back: a use after free reads
// poison, a new block does not get the room for many later frees, and a write to
// freed memory is counted once, by the reuse of its room or by the next look at the
// diagnostics, whichever comes first.
TEST_F(TambylibMemory, FreedMemoryIsPoisonedAndHeldBack)
{
    MEMHANDLE memory = Allocate(40);
    BYTE* bytes = static_cast<BYTE*>(OSLockObject(memory));
    ASSERT_NE(nullptr, bytes);
    memset(bytes, 'x', 40);
    EXPECT_TRUE(OSUnlockObject(memory));
    EXPECT_EQ(TAMBY_OK, OSMemFree(memory));
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(kPoison, bytes[i]) << i;
    bytes[3] = 'w';  // written after the free
    size_t cameBack = 0;  // the allocation that got the room again, from 1
    for (size_t i = 1; i <= 1000 && cameBack == 0; ++i) {
        MEMHANDLE next = Allocate(40);
        BYTE* at = static_cast<BYTE*>(OSLockObject(next));
        ASSERT_NE(nullptr, at);
        if (at == bytes)
            cameBack = i;
        EXPECT_TRUE(OSUnlockObject(next));
        EXPECT_EQ(TAMBY_OK, OSMemFree(next));
    }
    // In the spread layout the platform may give the freed region's address out again.
    EXPECT_TRUE(cameBack > 32 || (SpreadLayout() && cameBack == 0)) << "held back for many later frees: " << cameBack;
    EXPECT_EQ("damaged blocks 1", libtest::TakeRefused());
    EXPECT_EQ("", libtest::TakeRefused()) << "counted once";
}

// Damage done to freed memory is counted by the next look at the diagnostics, before
// any block gets the room, and only once: a test that wrote into freed rooms leaves
// nothing that a later test's blocks count.
TEST_F(TambylibMemory, DamageToFreedMemoryIsCountedByTheNextLook)
{
    MEMHANDLE memory = Allocate(40);
    BYTE* bytes = static_cast<BYTE*>(OSLockObject(memory));
    ASSERT_NE(nullptr, bytes);
    EXPECT_TRUE(OSUnlockObject(memory));
    EXPECT_EQ(TAMBY_OK, OSMemFree(memory));
    bytes[3] = 'w';  // written after the free
    EXPECT_EQ(1u, libtest::Diagnostics().damaged);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(TAMBY_OK, OSMemFree(Allocate(40)));
    EXPECT_EQ("damaged blocks 1", libtest::TakeRefused());
}

// The layout (TAMBY_LAYOUT) decides what follows a block: in the spread layout its
// rear guard ends the readable memory and the page after it cannot be read, whatever
// the block's size (also where the block fills whole allocation units of 64 KiB, after
// which the next region would otherwise follow directly).
TEST_F(TambylibMemory, InTheSpreadLayoutReadableMemoryEndsAfterTheGuard)
{
    bool spread = SpreadLayout();
    const DWORD header = 48;  // the spread layout's bytes before the caller's
    const DWORD unit = 64 * 1024;
    for (DWORD size : {DWORD(1), DWORD(100), DWORD(5000), unit - header - 8, unit - header, 2 * unit - header - 8,
                       2 * unit - header}) {
        SCOPED_TRACE(size);
        // Two in a row, so that a region follows the first one's whenever it can.
        MEMHANDLE memory = Allocate(size);
        MEMHANDLE next = Allocate(size);
        BYTE* bytes = static_cast<BYTE*>(OSLockObject(memory));
        ASSERT_NE(nullptr, bytes);
        MEMORY_BASIC_INFORMATION region;
        ASSERT_EQ(sizeof region, VirtualQuery(bytes, &region, sizeof region));
        const BYTE* end = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize;
        size_t after = end - (bytes + size);
        EXPECT_GE(after, 8u);
        if (spread) {
            EXPECT_LE(after, 16u);
            EXPECT_EQ(0u, ReadableExtent(end)) << "the page after the block can be read";
        }
        EXPECT_TRUE(OSUnlockObject(memory));
        EXPECT_EQ(TAMBY_OK, OSMemFree(memory));
        EXPECT_EQ(TAMBY_OK, OSMemFree(next));
    }
}

// A caller that writes past a block, into neighbours live, freed and held back, or
// freed and already recycled: the library counts the damage, never faults, and what it
// hands out afterwards is whole (zero-filled, of the size asked, overlapping nothing
// else held). In the spread layout a write past the rear guard faults in the writer,
// so there the overrun stops where the readable memory does.
TEST_F(TambylibMemory, OverrunsIntoNeighboursAreCountedAndChangeNothingHandedOut)
{
    support::AccessViolations violations;
    const DWORD kMixed[] = {1, 24, 40, 100, 333, 1000, 4000, 20000};
    for (DWORD size : {24u, 100u, 1000u, 4000u}) {
        for (DWORD overrun : {64u, 200u}) {
            SCOPED_TRACE(std::to_string(size) + " bytes, overrun by " + std::to_string(overrun));
            std::vector<MEMHANDLE> row;
            for (int i = 0; i < 16; ++i)
                row.push_back(Allocate(size));
            // Every other one freed; the first half of those pushed out of the
            // hold-back by other frees and handed out again, the rest still held.
            std::vector<MEMHANDLE> live;
            for (size_t i = 0; i < row.size(); ++i) {
                if (i % 2)
                    EXPECT_EQ(TAMBY_OK, OSMemFree(row[i]));
                else
                    live.push_back(row[i]);
            }
            for (int i = 0; i < 80; ++i)
                EXPECT_EQ(TAMBY_OK, OSMemFree(Allocate(8)));
            for (int i = 0; i < 4; ++i)
                live.push_back(Allocate(size));
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(TAMBY_OK, OSMemFree(Allocate(size)));
            for (MEMHANDLE memory : live) {
                BYTE* bytes = static_cast<BYTE*>(OSLockObject(memory));
                ASSERT_NE(nullptr, bytes);
                DWORD reach = std::min<DWORD>(size + overrun, ReadableExtent(bytes));
                memset(bytes, 0x41, reach);
                EXPECT_FALSE(OSUnlockObject(memory)) << "its own rear guard was written";
            }
            EXPECT_GE(libtest::Diagnostics().damaged, live.size());

            std::vector<Held> held;
            for (int i = 0; i < 2000; ++i) {
                DWORD mixed = kMixed[i % (sizeof kMixed / sizeof kMixed[0])];
                Held next = {Allocate(mixed), mixed, static_cast<BYTE>(i % 250 + 1)};
                ASSERT_NE(0u, next.memory);
                ASSERT_TRUE(HoldsOnly(next.memory, mixed, 0)) << "block " << i << " is not zero-filled";
                BYTE* bytes = static_cast<BYTE*>(OSLockObject(next.memory));
                memset(bytes, next.fill, mixed);
                EXPECT_TRUE(OSUnlockObject(next.memory)) << "block " << i;
                held.push_back(next);
                if (i % 3 == 2) {  // frees along the way, so that rooms come round again
                    EXPECT_EQ(TAMBY_OK, OSMemFree(held[held.size() - 2].memory));
                    held.erase(held.end() - 2);
                }
            }
            for (const Held& block : held) {
                EXPECT_TRUE(HoldsOnly(block.memory, block.size, block.fill)) << "another block overlaps it";
                EXPECT_EQ(TAMBY_OK, OSMemFree(block.memory));
            }
            for (MEMHANDLE memory : live) {
                STATUS status = OSMemFree(memory);
                EXPECT_TRUE(status == TAMBY_OK || status == TAMBY_ERR_DAMAGED) << status;
            }
            std::string refused = libtest::TakeRefused();
            EXPECT_EQ(0u, refused.find("damaged blocks ")) << refused;
            EXPECT_EQ(std::string::npos, refused.find(',')) << refused;
        }
    }
    EXPECT_EQ(0, violations.Count());
}

// The caller's memory is asked of the platform at every call: a list read before and
// after the memory after it was given back is read without a fault raised, swallowed
// or not: in pages the caller decommits, and in a live heap block whose large
// neighbour was freed.
TEST_F(TambylibMemory, CallerMemoryIsReadWithoutFaults)
{
    const std::string list = tambyfmt::EncodeTextList({"ab", "cd"});
    char* text = nullptr;
    WORD length = 0;
    support::AccessViolations violations;

    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const DWORD page = system.dwPageSize;
    BYTE* pages = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(nullptr, pages);
    BYTE* tail = pages + page - 100;  // the list ends short of the second page
    memcpy(tail, list.data(), list.size());
    EXPECT_EQ(list.size(), TBXListSize(tail, TAMBY_LIST_SIZE_BYTES));
    ASSERT_TRUE(VirtualFree(pages + page, page, MEM_DECOMMIT));
    EXPECT_EQ(list.size(), TBXListSize(tail, TAMBY_LIST_SIZE_BYTES));
    ASSERT_EQ(TAMBY_OK, TBXListItem(tail, TAMBY_LIST_ITEM_FLAGS, 1, &text, &length));
    EXPECT_EQ("cd", std::string(text, length));
    EXPECT_EQ(0, violations.Count()) << "decommitted pages after the list";
    ASSERT_TRUE(VirtualFree(pages, 0, MEM_RELEASE));

    HANDLE heap = GetProcessHeap();
    for (SIZE_T large : {SIZE_T(64 * 1024), SIZE_T(480 * 1024), SIZE_T(1024 * 1024)}) {
        SCOPED_TRACE(large);
        BYTE* small = static_cast<BYTE*>(HeapAlloc(heap, 0, 64));
        BYTE* neighbour = static_cast<BYTE*>(HeapAlloc(heap, 0, large));
        ASSERT_TRUE(small && neighbour);
        memcpy(small, list.data(), list.size());
        memcpy(neighbour, list.data(), list.size());
        EXPECT_EQ(list.size(), TBXListSize(small, TAMBY_LIST_SIZE_BYTES));
        EXPECT_EQ(list.size(), TBXListSize(neighbour, TAMBY_LIST_SIZE_BYTES));
        ASSERT_TRUE(HeapFree(heap, 0, neighbour));
        EXPECT_EQ(list.size(), TBXListSize(small, TAMBY_LIST_SIZE_BYTES));
        ASSERT_EQ(TAMBY_OK, TBXListItem(small, TAMBY_LIST_ITEM_FLAGS, 1, &text, &length));
        EXPECT_EQ("cd", std::string(text, length));
        // A list that says it runs on far past its block, over the neighbour's room.
        tambyfmt::PutWord(small, 1);
        tambyfmt::PutWord(small + 2, 0xFFF0);
        TBXListSize(small, TAMBY_LIST_SIZE_BYTES);
        TBXListItem(small, TAMBY_LIST_ITEM_FLAGS, 0, &text, &length);
        ASSERT_TRUE(HeapFree(heap, 0, small));
    }
    EXPECT_EQ(0, violations.Count()) << "a heap block's neighbour freed";
    EXPECT_EQ("", libtest::TakeRefused());
}
