// Blocks behind opaque handles in the library's own memory: lock counts, guard bytes,
// poisoned and held-back freed memory, and misuse refused and counted by kind.
#include <windows.h>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "support/libraryfixture.h"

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
// poison, a new block does not get the room at once, and a write to freed memory is
// found when its room is used again.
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
    std::vector<BYTE*> later;
    for (int i = 0; i < 1000 && libtest::Diagnostics().damaged == 0; ++i) {
        MEMHANDLE next = Allocate(40);
        BYTE* at = static_cast<BYTE*>(OSLockObject(next));
        ASSERT_NE(nullptr, at);
        later.push_back(at);
        EXPECT_TRUE(OSUnlockObject(next));
        EXPECT_EQ(TAMBY_OK, OSMemFree(next));
    }
    ASSERT_FALSE(later.empty());
    EXPECT_NE(bytes, later.front()) << "the room is not handed out again at once";
    EXPECT_GT(later.size(), 32u) << "held back for many later frees";
    EXPECT_EQ("damaged blocks 1", libtest::TakeRefused());
}

// The layout (TAMBY_LAYOUT) decides what follows a block: in the spread layout its
// rear guard ends the readable memory, so that a read past the guard faults.
TEST_F(TambylibMemory, InTheSpreadLayoutReadableMemoryEndsAfterTheGuard)
{
    char layout[8] = "";
    bool spread = GetEnvironmentVariableA("TAMBY_LAYOUT", layout, sizeof layout) == 1 && layout[0] == '2';
    for (DWORD size : {1u, 100u, 5000u}) {
        SCOPED_TRACE(size);
        MEMHANDLE memory = Allocate(size);
        BYTE* bytes = static_cast<BYTE*>(OSLockObject(memory));
        ASSERT_NE(nullptr, bytes);
        MEMORY_BASIC_INFORMATION region;
        ASSERT_EQ(sizeof region, VirtualQuery(bytes, &region, sizeof region));
        size_t after = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize - (bytes + size);
        EXPECT_GE(after, 8u);
        if (spread) {
            EXPECT_LE(after, 16u);
        }
        EXPECT_TRUE(OSUnlockObject(memory));
        EXPECT_EQ(TAMBY_OK, OSMemFree(memory));
    }
}
