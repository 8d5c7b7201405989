// base: the state table, copies, zero-filled allocation and virtual dispatch.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "corvane/foundation/base.h"
#include "tests/support/scratch.h"

namespace {

// Checks the lifecycle flags and the allocation operators that derived classes take from base. The
// tests drive small derived structs through Initialize and Terminate and read the state back
// through Validate and IsInitialized, which part ways once an object is terminated. Each test
// builds its own objects, so the tests do not depend on their order.
struct Probe : base {
    int Poke() { return Validate(); }
};

// A derived class with fields: every byte must be zero before its constructor runs.
struct Fields : base {
    char text[300];
    int numbers[17];
    double real;
};

// With base's own Validate an initialised object yields 1, so a 0 after Initialize can only come
// from this override.
struct Refusing : base {
    int Validate() const override { return 0; }
};

}  // namespace

TEST(CorvaneFoundationBase, StateTable)
{
    // The lambdas capture nothing, which is what lets them convert to plain function pointers.
    // Each row runs on a fresh Probe.
    struct Case { const char* name; int (*drive)(base&); int validate; int initialized; } cases[] = {
        {"constructed", [](base&) { return 0; }, 0, 0},
        {"initialised", [](base& b) { return b.Initialize(); }, 1, 1},
        {"terminated", [](base& b) { b.Initialize(); return b.Terminate(); }, 1, 0},
        {"terminated then initialised", [](base& b) { b.Initialize(); b.Terminate(); return b.Initialize(); }, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p;
        c.drive(p);
        EXPECT_EQ(c.validate, p.Validate());
        EXPECT_EQ(c.initialized, p.IsInitialized());
    }
}

TEST(CorvaneFoundationBase, InitializeAndTerminateReturnOne)
{
    Probe p;
    EXPECT_EQ(1, p.Initialize());
    EXPECT_EQ(1, p.Terminate());
    EXPECT_EQ(1, p.Validate());  // a terminated object still validates
}

TEST(CorvaneFoundationBase, CopyAndAssignCarryBothFlags)
{
    Probe initialised;
    initialised.Initialize();
    Probe constructed;

    Probe copyOfInitialised(initialised);
    Probe copyOfConstructed(constructed);
    EXPECT_EQ(1, copyOfInitialised.IsInitialized());
    EXPECT_EQ(0, copyOfConstructed.IsInitialized());
    EXPECT_EQ(0, copyOfConstructed.Validate());

    Probe terminated;
    terminated.Initialize();
    terminated.Terminate();
    Probe assigned;
    assigned.Initialize();
    // The target starts initialised and the source is terminated, so the assignment has to turn
    // IsInitialized from 1 to 0 while Validate stays 1.
    Probe& result = (assigned = terminated);
    EXPECT_EQ(&assigned, &result);
    EXPECT_EQ(0, assigned.IsInitialized());
    EXPECT_EQ(1, assigned.Validate());
}

TEST(CorvaneFoundationBase, OperatorNewGivesZeroedMemory)
{
    for (unsigned size : {1u, 7u, 64u, 4096u, 100000u}) {
        SCOPED_TRACE(size);
        // Dirty the allocator first so that zeroes are not an accident of fresh pages.
        void* dirty = base::operator new(size);
        ASSERT_NE(nullptr, dirty);
        memset(dirty, 0xCD, size);
        base::operator delete(dirty);

        unsigned char* block = static_cast<unsigned char*>(base::operator new(size));
        ASSERT_NE(nullptr, block);
        for (unsigned i = 0; i < size; ++i)
            ASSERT_EQ(0, block[i]) << "byte " << i;
        base::operator delete(block);
    }
}

TEST(CorvaneFoundationBase, DerivedObjectFieldsStartZero)
{
    Fields* f = new Fields;
    ASSERT_NE(nullptr, f);
    for (char c : f->text)
        ASSERT_EQ(0, c);
    for (int n : f->numbers)
        ASSERT_EQ(0, n);
    EXPECT_EQ(0.0, f->real);
    EXPECT_EQ(0, f->IsInitialized());
    baseDelete(f);
}

TEST(CorvaneFoundationBase, HugeAllocationReturnsNull)
{
    // The request is 16 bytes short of 4 GiB. Failure is reported by a null pointer, not by an
    // exception, so callers have to test the result.
    EXPECT_EQ(nullptr, base::operator new(0xFFFFFFF0u));
}

TEST(CorvaneFoundationBase, ValidateReachedThroughVirtualTable)
{
    Refusing r;
    r.Initialize();
    base& asBase = r;
    EXPECT_EQ(0, asBase.Validate());
    EXPECT_EQ(1, asBase.IsInitialized());  // not virtual: flags only
}

// Whatever it is given, Message formats nothing (a %n would store the count), writes
// nothing to the standard output or error, and leaves the last error alone.
TEST(CorvaneFoundationBase, MessageHasNoEffect)
{
    const std::string dir = support::ScratchDir("message");
    const std::string file = dir + "\\output.txt";
    const int sink = _open(file.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    ASSERT_NE(-1, sink);
    HANDLE sinkHandle = reinterpret_cast<HANDLE>(_get_osfhandle(sink));
    fflush(stdout);
    fflush(stderr);
    const int savedOut = _dup(1);
    const int savedErr = _dup(2);
    HANDLE savedStdOut = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE savedStdErr = GetStdHandle(STD_ERROR_HANDLE);
    _dup2(sink, 1);
    _dup2(sink, 2);
    SetStdHandle(STD_OUTPUT_HANDLE, sinkHandle);
    SetStdHandle(STD_ERROR_HANDLE, sinkHandle);

    int written = -1;
    SetLastError(0x1234);
    Message(const_cast<char*>("%s %d %f%n\n"), "x", 1, 2.0, &written);
    Message(const_cast<char*>("base Validation failure"));
    Message(const_cast<char*>("base::new failed\n"));
    const DWORD lastError = GetLastError();
    fflush(stdout);
    fflush(stderr);

    SetStdHandle(STD_OUTPUT_HANDLE, savedStdOut);
    SetStdHandle(STD_ERROR_HANDLE, savedStdErr);
    _dup2(savedOut, 1);
    _dup2(savedErr, 2);
    _close(savedOut);
    _close(savedErr);
    _close(sink);

    EXPECT_EQ(-1, written) << "the format was carried out";
    EXPECT_EQ(0x1234u, lastError);
    EXPECT_TRUE(support::FileExists(file));
    EXPECT_EQ("", support::ReadBytes(file)) << "output of Message";
    support::RemoveTree(dir);
}
