// set: growth, names, removal marks and compaction, and one set shared by threads.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvane/foundation/set.h"
#include "tests/support/setprobe.h"

namespace {

using Ints = std::vector<int>;

// A set of ints 0..n-1, unnamed.
void Fill(SetProbe& s, int n)
{
    // A failed ASSERT ends only Fill; the calling test goes on and fails at its own checks.
    ASSERT_EQ(1, s.setInitialize(sizeof(int)));
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(1, Add(s, i));
}

}  // namespace

TEST(CorvaneFoundationSet, GrowthSequence)
{
    SetProbe s;
    ASSERT_EQ(1, s.setInitialize(sizeof(int)));
    EXPECT_EQ(3u, s.Capacity());
    std::vector<unsigned long> capacities{s.Capacity()};
    std::vector<unsigned long> steps;
    for (int i = 0; i < 281; ++i) {
        ASSERT_EQ(1, Add(s, i));
        // The step is recorded together with the new capacity, so each pair belongs to the same
        // growth.
        if (s.Capacity() != capacities.back()) {
            capacities.push_back(s.Capacity());
            steps.push_back(s.Step());
        }
    }
    // Before each growth the step rises by half, rounded down, and is then added to the capacity.
    // From 3 slots and step 3, the step becomes 4 and the capacity 7; then 6 gives 13, 9 gives 22
    // and 13 gives 35. The last growth comes with the 188th add, 187 + 94 = 281, and the 281 adds
    // fill that block exactly.
    EXPECT_EQ((std::vector<unsigned long>{3, 7, 13, 22, 35, 54, 82, 124, 187, 281}), capacities);
    EXPECT_EQ((std::vector<unsigned long>{4, 6, 9, 13, 19, 28, 42, 63, 94}), steps);
    EXPECT_EQ(281u, s.setQuantity());
    Ints expected;
    for (int i = 0; i < 281; ++i)
        expected.push_back(i);
    // The entries keep their order and values through nine growths.
    EXPECT_EQ(expected, Walk(s));
    EXPECT_EQ(1, s.setTerminate());
}

TEST(CorvaneFoundationSet, GrowsAtFourthAndEighthAdd)
{
    SetProbe s;
    ASSERT_EQ(1, s.setInitialize(sizeof(int)));
    // The block grows on the add that finds it full, not on the one that fills it: the third add
    // leaves 3 slots, the fourth makes 7, the seventh leaves 7 and the eighth makes 13.
    const unsigned long expected[] = {3, 3, 3, 7, 7, 7, 7, 13};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_EQ(1, Add(s, i));
        EXPECT_EQ(expected[i], s.Capacity());
    }
    s.setTerminate();
}

TEST(CorvaneFoundationSet, Lifecycle)
{
    SetProbe fresh;
    EXPECT_EQ(0, fresh.Validate());
    EXPECT_EQ(0, fresh.setTerminate());  // never initialised
    int value = 1;
    EXPECT_EQ(0, fresh.setAdd(&value));
    EXPECT_EQ(0u, fresh.setQuantity());

    SetProbe zero;
    // An entry size of 0 is refused, but the set is left in a state that one setTerminate still
    // accepts, unlike a set that was never initialised.
    EXPECT_EQ(0, zero.setInitialize(0));
    EXPECT_EQ(0, zero.Validate());
    EXPECT_EQ(1, zero.setTerminate());  // cleans up the failed set, lock included
    EXPECT_EQ(0, zero.setTerminate());  // already terminated

    SetProbe again;
    Fill(again, 5);
    EXPECT_EQ(0, again.setInitialize(sizeof(int)));  // a live set keeps its entries
    EXPECT_EQ(5u, again.setQuantity());
    EXPECT_EQ(1, again.setTerminate());
    EXPECT_EQ(0u, again.Capacity());
    // Termination puts the step back to 3, so a set initialised again repeats the growth sequence
    // from its start.
    EXPECT_EQ(3u, again.Step());
    EXPECT_EQ(0, again.Validate());
    // Initialised again after termination, from scratch.
    ASSERT_EQ(1, again.setInitialize(sizeof(int)));
    EXPECT_EQ(0u, again.setQuantity());
    EXPECT_EQ(1, Add(again, 7));
    EXPECT_EQ(Ints{7}, Walk(again));
    EXPECT_EQ(1, again.setTerminate());
}

TEST(CorvaneFoundationSet, TerminateRefusedWhileIteratorOpen)
{
    SetProbe s;
    Fill(s, 4);
    iterator it;
    ASSERT_EQ(1, it.iteratorInitialize(&s));
    // The refusal must leave the set whole: the entries are still there and another one can be
    // added while the iterator is open.
    EXPECT_EQ(0, s.setTerminate());
    EXPECT_EQ(4u, s.setQuantity());
    EXPECT_EQ(1, Add(s, 4));  // still usable
    it.iteratorTerminate();
    EXPECT_EQ(1, s.setTerminate());
}

TEST(CorvaneFoundationSet, NamedAddChecks)
{
    const std::string name31(31, 'n');
    const std::string name32(32, 'm');
    const std::string upper31(31, 'N');  // named: a temporary's text would be gone before the loop
    SetProbe s;
    ASSERT_EQ(1, s.setInitialize(sizeof(int)));
    int value = 5;
    // The rows build on each other: the duplicate is refused only because the first row stored
    // that name. A name may have 31 bytes plus its terminator, upper and lower case make different
    // names, and the empty string counts as a name of its own.
    struct Case { const char* what; const char* name; int* entry; int result; } cases[] = {
        {"31 bytes", name31.c_str(), &value, 1},
        {"32 bytes", name32.c_str(), &value, 0},
        {"duplicate", name31.c_str(), &value, 0},
        {"null name", nullptr, &value, 0},
        {"null entry", "other", nullptr, 0},
        {"case differs", upper31.c_str(), &value, 1},
        {"empty name", "", &value, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, s.setAdd(const_cast<char*>(c.name), c.entry));
    }
    // The three accepted rows are the 31-byte name, its upper-case form and the empty name; a
    // refused add leaves no slot behind.
    EXPECT_EQ(3u, s.setQuantity());
    EXPECT_EQ(SET_SLOT_NAMED, s.Flags(0));
    // Names of 32 bytes are refused by every named operation.
    EXPECT_EQ(0, s.setRead(const_cast<char*>(name32.c_str()), &value));
    EXPECT_EQ(0, s.setRemove(const_cast<char*>(name32.c_str())));
    s.setTerminate();
}

TEST(CorvaneFoundationSet, NamedReadUpdateRemove)
{
    SetProbe s;
    ASSERT_EQ(1, s.setInitialize(sizeof(int)));
    int value = 0;
    EXPECT_EQ(0, s.setRead(const_cast<char*>("a"), &value));  // no name index yet
    EXPECT_EQ(0, s.setRemove(const_cast<char*>("a")));
    ASSERT_EQ(1, Add(s, 10));
    ASSERT_EQ(1, AddNamed(s, "a", 11));
    ASSERT_EQ(1, AddNamed(s, "b", 12));

    EXPECT_EQ(1, s.setRead(const_cast<char*>("b"), &value));
    EXPECT_EQ(12, value);
    EXPECT_EQ(0, s.setRead(const_cast<char*>("c"), &value));
    EXPECT_EQ(0, s.setRead(const_cast<char*>("b"), nullptr));

    value = 21;
    EXPECT_EQ(1, s.setUpdate(const_cast<char*>("a"), &value));
    // The entry "a" sits in slot 1, after the unnamed 10. The update changes it in place and adds
    // a flag without losing the named one.
    EXPECT_EQ(SET_SLOT_NAMED | SET_SLOT_UPDATED, s.Flags(1));
    EXPECT_EQ(Ints({10, 21, 12}), Walk(s));

    EXPECT_EQ(1, s.setRemove(const_cast<char*>("a")));
    // The name stops resolving as soon as the entry is marked, so a second removal and a read both
    // fail before any compaction.
    EXPECT_EQ(0, s.setRemove(const_cast<char*>("a")));
    EXPECT_EQ(0, s.setRead(const_cast<char*>("a"), &value));
    EXPECT_EQ(3u, s.setQuantity());  // marked only
    // Removal by name does not compact even though no iterator is open; the purge does, and the
    // quantity goes from 3 to 2.
    EXPECT_EQ(1, s.setPurge());
    EXPECT_EQ(Ints({10, 12}), Walk(s));
    // The entry "b" moved from slot 2 to slot 1, and its name has to lead to the new place.
    EXPECT_EQ(1, s.setRead(const_cast<char*>("b"), &value));
    EXPECT_EQ(12, value);
    // The name is free again.
    EXPECT_EQ(1, AddNamed(s, "a", 31));
    EXPECT_EQ(1, s.setRead(const_cast<char*>("a"), &value));
    EXPECT_EQ(31, value);
    s.setTerminate();
}

TEST(CorvaneFoundationSet, PurgeRefusals)
{
    SetProbe empty;
    ASSERT_EQ(1, empty.setInitialize(sizeof(int)));
    // With no entries there is nothing to compact, and the purge reports 0.
    EXPECT_EQ(0, empty.setPurge());
    empty.setTerminate();

    SetProbe s;
    Fill(s, 5);
    iterator it;
    ASSERT_EQ(1, it.iteratorInitialize(&s));
    int value;
    ASSERT_EQ(1, it.iteratorFirst(&value));
    ASSERT_EQ(1, it.iteratorRemove());
    EXPECT_EQ(0, s.setPurge());
    // Slots shows the marked entry 0 as well: the refused purge moved nothing.
    EXPECT_EQ(Ints({0, 1, 2, 3, 4}), s.Slots());
    EXPECT_EQ(5u, s.setQuantity());
    it.iteratorTerminate();  // the last iterator compacts
    EXPECT_EQ(Ints({1, 2, 3, 4}), s.Slots());
    EXPECT_EQ(4u, s.setQuantity());
    s.setTerminate();
}

TEST(CorvaneFoundationSet, CompactionShrinksToCountPlusStep)
{
    SetProbe s;
    Fill(s, 10);
    // Ten adds grow the block at the fourth and the eighth, which gives 13 slots and a step of 6.
    ASSERT_EQ(13u, s.Capacity());
    ASSERT_EQ(6u, s.Step());
    {
        iterator it;
        ASSERT_EQ(1, it.iteratorInitialize(&s));
        int value;
        for (int more = it.iteratorFirst(&value); more; more = it.iteratorNext(&value)) {
            // Marks the seven entries 2 to 8 and so leaves three alive: 0, 1 and 9.
            if (value >= 2 && value <= 8) {
                ASSERT_EQ(1, it.iteratorRemove());
            }
        }
        // Marked entries count until the iterator closes, so the quantity is still 10.
        EXPECT_EQ(10u, s.setQuantity());
        it.iteratorTerminate();
    }
    EXPECT_EQ(Ints({0, 1, 9}), s.Slots());
    // Three entries in 13 slots leave 10 spare, more than the step of 6, so the block shrinks to 3
    // + 6 = 9. The step itself does not change.
    EXPECT_EQ(9u, s.Capacity());
    EXPECT_EQ(6u, s.Step());
    // No shrink when the spare slots do not exceed the step.
    SetProbe small;
    Fill(small, 10);
    int value = 0;
    iterator it;
    ASSERT_EQ(1, it.iteratorInitialize(&small));
    ASSERT_EQ(1, it.iteratorFirst(&value));
    it.iteratorRemove();
    it.iteratorTerminate();
    // Nine entries in 13 slots leave 4 spare, which is within the step of 6, so the block keeps
    // its size.
    EXPECT_EQ(13u, small.Capacity());
    EXPECT_EQ(9u, small.setQuantity());
    s.setTerminate();
    small.setTerminate();
}

TEST(CorvaneFoundationSet, RemoveByNameWhileIterating)
{
    SetProbe s;
    ASSERT_EQ(1, s.setInitialize(sizeof(int)));
    const char* names[] = {"n0", "n1", "n2", "n3"};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(1, AddNamed(s, names[i], i));
    iterator it;
    ASSERT_EQ(1, it.iteratorInitialize(&s));
    Ints seen;
    int value;
    for (int more = it.iteratorFirst(&value); more; more = it.iteratorNext(&value)) {
        seen.push_back(value);
        if (value == 0) {
            // The walk reads the marks as it reaches them, so an entry removed by name after the
            // walk began is still passed over.
            EXPECT_EQ(1, s.setRemove(const_cast<char*>("n2")));  // ahead of the walk
            EXPECT_EQ(1, s.setRemove(const_cast<char*>("n0")));  // the current one
        }
    }
    // The 0 was returned before its removal and the walk goes on from it as usual; only 2 is
    // missed.
    EXPECT_EQ(Ints({0, 1, 3}), seen);
    EXPECT_EQ(4u, s.setQuantity());
    it.iteratorTerminate();
    // Both marked slots go when the only open iterator closes.
    EXPECT_EQ(2u, s.setQuantity());
    EXPECT_EQ(Ints({1, 3}), Walk(s));
    s.setTerminate();
}

TEST(CorvaneFoundationSet, AddsBehindTheWalkAreVisited)
{
    SetProbe s;
    Fill(s, 2);
    iterator it;
    ASSERT_EQ(1, it.iteratorInitialize(&s));
    Ints seen;
    int value;
    for (int more = it.iteratorFirst(&value); more; more = it.iteratorNext(&value)) {
        seen.push_back(value);
        // The walk from 0 and 1 adds 2, 3, 4 and 5 behind itself. The fourth entry makes the block
        // grow from 3 to 7 slots, and the iterator must go on correctly in the grown block. Values
        // 4 and 5 add nothing, so the walk ends.
        if (value < 4)
            Add(s, value + 2);  // grows the block while the walk is open
    }
    EXPECT_EQ(Ints({0, 1, 2, 3, 4, 5}), seen);
    it.iteratorTerminate();
    s.setTerminate();
}

// Names must keep reaching their own entries after compaction moved them, and names
// of entries removed through an iterator must stop resolving.
TEST(CorvaneFoundationSet, NamesFollowTheirEntriesThroughCompaction)
{
    SetProbe s;
    ASSERT_EQ(1, s.setInitialize(sizeof(int)));
    // The unnamed entries are mixed in on purpose: removing them shifts the named ones by
    // different distances, so a fixed correction to the name index would not pass.
    ASSERT_EQ(1, Add(s, 100));
    ASSERT_EQ(1, AddNamed(s, "alpha", 1));
    ASSERT_EQ(1, Add(s, 101));
    ASSERT_EQ(1, AddNamed(s, "beta", 2));
    ASSERT_EQ(1, AddNamed(s, "gamma", 3));
    ASSERT_EQ(1, Add(s, 102));
    ASSERT_EQ(1, AddNamed(s, "delta", 4));

    // Remove 100, alpha (named, through the iterator) and 102.
    {
        iterator it;
        ASSERT_EQ(1, it.iteratorInitialize(&s));
        int value;
        for (int more = it.iteratorFirst(&value); more; more = it.iteratorNext(&value)) {
            if (value == 100 || value == 1 || value == 102) {
                ASSERT_EQ(1, it.iteratorRemove());
            }
        }
        int read;
        EXPECT_EQ(0, s.setRead(const_cast<char*>("alpha"), &read));  // gone at once
        it.iteratorTerminate();
    }
    // Slots 0, 1 and 5 went. The entry 101 moved from slot 2 to 0, beta from 3 to 1, gamma from 4
    // to 2 and delta from 6 to 3.
    ASSERT_EQ(Ints({101, 2, 3, 4}), s.Slots());

    struct Case { const char* name; int found; int value; } cases[] = {
        {"alpha", 0, 0}, {"beta", 1, 2}, {"gamma", 1, 3}, {"delta", 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int value = -1;
        EXPECT_EQ(c.found, s.setRead(const_cast<char*>(c.name), &value));
        if (c.found) {
            EXPECT_EQ(c.value, value);
        }
    }

    // The iterator's names follow too.
    {
        iterator it;
        ASSERT_EQ(1, it.iteratorInitialize(&s));
        int value;
        std::vector<std::string> names;
        for (int more = it.iteratorFirst(&value); more; more = it.iteratorNext(&value)) {
            char name[32] = "";
            // The dash stands for an entry without a name, here the unnamed 101.
            names.push_back(it.iteratorGetName(name) ? name : "-");
        }
        EXPECT_EQ((std::vector<std::string>{"-", "beta", "gamma", "delta"}), names);
        it.iteratorTerminate();
    }

    // Update and remove by name reach the moved entries; the freed name can be reused.
    int value = 33;
    EXPECT_EQ(1, s.setUpdate(const_cast<char*>("gamma"), &value));
    EXPECT_EQ(1, s.setRemove(const_cast<char*>("beta")));
    // A second compaction, this time by purge, moves gamma from slot 2 to 1 and delta from 3 to 2,
    // so names are followed from places that had already changed once.
    EXPECT_EQ(1, s.setPurge());
    EXPECT_EQ(Ints({101, 33, 4}), s.Slots());
    EXPECT_EQ(1, AddNamed(s, "alpha", 5));
    EXPECT_EQ(1, s.setRead(const_cast<char*>("delta"), &value));
    EXPECT_EQ(4, value);
    EXPECT_EQ(1, s.setRead(const_cast<char*>("alpha"), &value));
    // The reused name must give the new entry and not the old value 1.
    EXPECT_EQ(5, value);
    s.setTerminate();
}

TEST(CorvaneFoundationSet, HooksAreNotStored)
{
    SetProbe s;
    ASSERT_EQ(1, s.setInitialize(sizeof(int)));
    // A lambda without captures converts to the plain function pointer that the hook calls take.
    auto callback = [](set*, unsigned short, void*) {};
    // Usable arguments get the same 0 as null ones, so a caller cannot rely on a hook being
    // installed.
    EXPECT_EQ(0, s.setHook(const_cast<char*>("x"), 1, callback));
    EXPECT_EQ(0, s.setHook(nullptr, 0, nullptr));
    EXPECT_EQ(0, s.setUnhook(const_cast<char*>("x"), callback));
    EXPECT_EQ(0, s.setUnhook(nullptr, nullptr));
    s.setTerminate();
}

namespace {

// One record per thread around the same set. Each worker counts failures in its own record, so the
// counter needs no lock, and the test reads it after the threads have ended.
struct Shared {
    set* s;
    int thread;
    int failures;
};

const int kThreads = 4;
// Must stay below 100000, or the value ranges of two threads would overlap, and should be a
// multiple of 50 so that the last walk follows the last add.
const int kPerThread = 300;

// Each thread adds named and plain entries, reads its names back, walks the set and
// removes its plain entries through its own iterator.
DWORD WINAPI Worker(void* argument)
{
    Shared* shared = static_cast<Shared*>(argument);
    for (int i = 0; i < kPerThread; ++i) {
        char name[32];
        snprintf(name, sizeof name, "t%d-%d", shared->thread, i);
        // Thread 2 with i = 7 gives 200007 for the named entry and -200008 for the plain one.
        int value = shared->thread * 100000 + i;
        if (!shared->s->setAdd(name, &value))
            ++shared->failures;
        // The extra -1 keeps plain entries negative even for thread 0 with i = 0, where the value
        // is 0 and the plain entry becomes -1.
        int plain = -value - 1;
        if (!shared->s->setAdd(&plain))
            ++shared->failures;
        // Walks run at i = 49, 99 and so on up to 299, six per thread.
        if (i % 50 == 49) {
            iterator it;
            if (!it.iteratorInitialize(shared->s)) {
                ++shared->failures;
                continue;
            }
            int entry;
            // Undoing the plain formula gives the owner: -(-200008) - 1 = 200007, and 200007 /
            // 100000 = 2. Entries of other threads are passed over, so each thread removes only
            // what it added.
            for (int more = it.iteratorFirst(&entry); more; more = it.iteratorNext(&entry))
                if (entry < 0 && (-entry - 1) / 100000 == shared->thread)
                    it.iteratorRemove();
            // Compaction waits until no thread has an iterator open, so closing this one does not
            // move slots under another thread's walk.
            it.iteratorTerminate();
        }
    }
    // By now compactions started by other threads may have moved these entries many times; each
    // name must still give the value stored with it.
    for (int i = 0; i < kPerThread; ++i) {
        char name[32];
        snprintf(name, sizeof name, "t%d-%d", shared->thread, i);
        int value = 0;
        if (!shared->s->setRead(name, &value) || value != shared->thread * 100000 + i)
            ++shared->failures;
    }
    return 0;
}

}  // namespace

TEST(CorvaneFoundationSet, SharedByThreads)
{
    SetProbe s;
    ASSERT_EQ(1, s.setInitialize(sizeof(int)));
    Shared shared[kThreads];
    HANDLE threads[kThreads];
    for (int t = 0; t < kThreads; ++t) {
        shared[t] = {&s, t, 0};
        // Each thread gets the address of its own array element, which has to stay in place until
        // the thread ends.
        threads[t] = CreateThread(nullptr, 0, Worker, &shared[t], 0, nullptr);
        ASSERT_NE(nullptr, threads[t]);
    }
    // The counters and the set are examined only once all four threads have finished, within a
    // minute.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(kThreads, threads, TRUE, 60000));
    for (int t = 0; t < kThreads; ++t) {
        CloseHandle(threads[t]);
        EXPECT_EQ(0, shared[t].failures) << "thread " << t;
    }
    EXPECT_EQ(0, s.OpenIterators());
    // Each thread's last walk removed all its plain entries; every named one lives.
    Ints live = Walk(s);
    // Four threads with 300 named entries each leave 1200. A plain entry that survived would also
    // show as a negative value in the loop below.
    EXPECT_EQ(static_cast<size_t>(kThreads * kPerThread), live.size());
    for (int v : live)
        EXPECT_GE(v, 0);
    // The quantity counts marked slots as well, so its equality with the live entries shows that
    // the last iterator to close compacted the set.
    EXPECT_EQ(static_cast<unsigned long>(kThreads * kPerThread), s.setQuantity());
    EXPECT_EQ(1, s.setTerminate());
}
