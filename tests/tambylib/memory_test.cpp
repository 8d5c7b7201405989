// Movable memory blocks with lock counts; misuse is refused with a status.
#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

#include "tambylib/libtest.h"

using libtest::ClientFolder;
using libtest::Session;

namespace {

class TambylibMemory : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(libtest::NothingHeld()); }
    ClientFolder folder{"memory"};
    Session session;
};

}  // namespace

TEST_F(TambylibMemory, LockCountsNestAndGuardFreeAndRealloc)
{
    MEMHANDLE memory = 0;
    ASSERT_EQ(TAMBY_OK, OSMemAlloc(TAMBY_BLOCK_TYPE_WORKSPACE, 16, &memory));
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
}

TEST_F(TambylibMemory, ReallocKeepsHandleAndContentsAndZeroFillsGrowth)
{
    MEMHANDLE memory = 0;
    ASSERT_EQ(TAMBY_OK, OSMemAlloc(TAMBY_BLOCK_TYPE_WORKSPACE, 452, &memory));
    BYTE* bytes = static_cast<BYTE*>(OSLockObject(memory));
    ASSERT_NE(nullptr, bytes);
    for (int i = 0; i < 452; ++i) {
        EXPECT_EQ(0, bytes[i]);
        bytes[i] = static_cast<BYTE>(i);
    }
    OSUnlockObject(memory);
    ASSERT_EQ(TAMBY_OK, OSMemRealloc(memory, 828));
    bytes = static_cast<BYTE*>(OSLockObject(memory));
    ASSERT_NE(nullptr, bytes);
    for (int i = 0; i < 452; ++i)
        ASSERT_EQ(static_cast<BYTE>(i), bytes[i]) << i;
    for (int i = 452; i < 828; ++i)
        ASSERT_EQ(0, bytes[i]) << i;
    OSUnlockObject(memory);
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
    ASSERT_EQ(TAMBY_OK, OSMemAlloc(0, 4, &memory));
    EXPECT_EQ(TAMBY_ERR_NO_MEMORY, OSMemRealloc(memory, TAMBY_MAXALLOC + 1));
    EXPECT_EQ(TAMBY_OK, OSMemFree(memory));
}

TEST_F(TambylibMemory, AnEmptyBlockCanBeLocked)
{
    MEMHANDLE memory = 0;
    ASSERT_EQ(TAMBY_OK, OSMemAlloc(0, 0, &memory));
    EXPECT_NE(nullptr, OSLockObject(memory));
    EXPECT_TRUE(OSUnlockObject(memory));
    EXPECT_EQ(TAMBY_OK, OSMemFree(memory));
}
