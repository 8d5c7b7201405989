// iterator: position semantics, current slot, removal and update through the walk.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvane/foundation/set.h"
#include "tests/support/setprobe.h"

namespace {

using Ints = std::vector<int>;

// The set is ready for ints before each test, while the iterator stays closed until the test calls
// Open. That choice matters, because entries marked while the fixture's iterator is open stay in
// their slots, whereas without it Mark's own iterator compacts the set as it closes. TearDown
// closes the iterator first, since a set with an open iterator refuses to terminate.
class CorvaneFoundationIterator : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(1, s.setInitialize(sizeof(int))); }
    void TearDown() override
    {
        // Tests that closed the iterator themselves, or never opened it, get a harmless 0 here, so
        // the result is not checked.
        it.iteratorTerminate();
        s.setTerminate();
    }
    void Open() { ASSERT_EQ(1, it.iteratorInitialize(&s)); }
    // Marks the entries with these values, through a separate iterator.
    void Mark(const Ints& values)
    {
        iterator marker;
        ASSERT_EQ(1, marker.iteratorInitialize(&s));
        int value;
        // Removing only marks the slot and moves nothing, so the walk can go on from the same
        // position after a removal.
        for (int more = marker.iteratorFirst(&value); more; more = marker.iteratorNext(&value))
            for (int v : values)
                if (v == value)
                    marker.iteratorRemove();
        // This compacts the set unless the fixture's iterator is open.
        marker.iteratorTerminate();
    }

    SetProbe s;
    IteratorProbe it;
};

}  // namespace

TEST(CorvaneFoundationIteratorLifecycle, InitializeChecks)
{
    // This set was constructed but never initialised; the iterator must refuse it and must not
    // raise its open count.
    SetProbe constructed;
    iterator it;
    EXPECT_EQ(0, it.iteratorInitialize(&constructed));
    EXPECT_EQ(0, constructed.OpenIterators());
    EXPECT_EQ(0, it.iteratorInitialize(nullptr));
    EXPECT_EQ(0, it.Validate());
    int value;
    EXPECT_EQ(0, it.iteratorFirst(&value));
}

// Terminate validates like every other operation: it refuses an iterator that is not
// open and leaves the set's count of open iterators alone.
TEST(CorvaneFoundationIteratorLifecycle, TerminateRefusesAnIteratorThatIsNotOpen)
{
    SetProbe s;
    ASSERT_EQ(1, s.setInitialize(sizeof(int)));
    // The keeper holds the count at 1, so a wrong decrement by a refused terminate would show as
    // 0.
    iterator keeper;
    ASSERT_EQ(1, keeper.iteratorInitialize(&s));
    // Three routes to an iterator that is not open. The third one raises the count to 2 and brings
    // it back to 1 before the terminate under test.
    struct Case { const char* name; std::function<void(iterator&)> prepare; } cases[] = {
        {"never initialised", [](iterator&) {}},
        {"initialise refused", [](iterator& it) {
             SetProbe constructed;
             EXPECT_EQ(0, it.iteratorInitialize(&constructed));
         }},
        {"terminated already", [&s](iterator& it) {
             ASSERT_EQ(1, it.iteratorInitialize(&s));
             EXPECT_EQ(1, it.iteratorTerminate());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iterator it;
        c.prepare(it);
        EXPECT_EQ(0, it.iteratorTerminate());
        EXPECT_EQ(1, s.OpenIterators());
    }
    EXPECT_EQ(1, keeper.iteratorTerminate());
    // Succeeds only if the count really came back to 0, because a set with open iterators refuses
    // to terminate.
    EXPECT_EQ(1, s.setTerminate());
}

// Attaching an open iterator to another set lets go of the first one and keeps the
// iterator open: an owner that terminates what IsInitialized reports releases the second.
TEST(CorvaneFoundationIteratorLifecycle, ReattachingKeepsTheIteratorOpen)
{
    SetProbe first, second;
    ASSERT_EQ(1, first.setInitialize(sizeof(int)));
    ASSERT_EQ(1, second.setInitialize(sizeof(int)));
    Add(first, 1);
    Add(first, 2);
    Add(second, 3);
    IteratorProbe it;
    ASSERT_EQ(1, it.iteratorInitialize(&first));
    int value;
    ASSERT_EQ(1, it.iteratorFirst(&value));
    // The entry 1 is only marked here; it keeps its slot until the iterator lets go of the first
    // set.
    ASSERT_EQ(1, it.iteratorRemove());

    ASSERT_EQ(1, it.iteratorInitialize(&second));
    EXPECT_EQ(1, it.IsInitialized());
    // The walk does not carry over: the position is back at -1 and iteratorFirst has to start the
    // walk of the second set.
    EXPECT_EQ(-1, it.Position());
    EXPECT_EQ(0, first.OpenIterators());
    EXPECT_EQ(Ints({2}), first.Slots());  // compacted when it was let go
    EXPECT_EQ(1, second.OpenIterators());
    ASSERT_EQ(1, it.iteratorFirst(&value));
    EXPECT_EQ(3, value);

    if (it.IsInitialized()) {
        EXPECT_EQ(1, it.iteratorTerminate());
    }
    EXPECT_EQ(0, second.OpenIterators());
    EXPECT_EQ(0, it.IsInitialized());
    Add(second, 4);
    // A purge is refused while an iterator is open and when the set is empty, so the 1 shows that
    // the second set was released. It needs no marked entries to succeed.
    EXPECT_EQ(1, second.setPurge());
    EXPECT_EQ(1, first.setTerminate());
    EXPECT_EQ(1, second.setTerminate());
}

TEST_F(CorvaneFoundationIterator, OpenCountFollowsIterators)
{
    Open();
    EXPECT_EQ(1, s.OpenIterators());
    {
        iterator second;
        ASSERT_EQ(1, second.iteratorInitialize(&s));
        EXPECT_EQ(2, s.OpenIterators());
        second.iteratorTerminate();
        // Closing one iterator invalidates only that one; the fixture's iterator stays counted.
        EXPECT_EQ(0, second.Validate());
    }
    EXPECT_EQ(1, s.OpenIterators());
    // Initialising an attached iterator again does not count it twice.
    ASSERT_EQ(1, it.iteratorInitialize(&s));
    EXPECT_EQ(1, s.OpenIterators());
    it.iteratorTerminate();
    EXPECT_EQ(0, s.OpenIterators());
}

TEST_F(CorvaneFoundationIterator, EmptyAndAllMarked)
{
    Open();
    int value = 0;
    EXPECT_EQ(0, it.iteratorFirst(&value));  // count 0
    EXPECT_EQ(-1, it.Position());
    EXPECT_EQ(0, it.iteratorFirst(nullptr));

    Add(s, 1);
    Add(s, 2);
    // The fixture's iterator is open, so both entries stay as marked slots. The set is therefore
    // not empty, yet iteratorFirst has to pass over both and find nothing.
    Mark({1, 2});
    EXPECT_EQ(0, it.iteratorFirst(&value));
    EXPECT_EQ(-1, it.Position());
    EXPECT_EQ(0, it.iteratorNext(&value));
    // With no entry returned by the walk there is nothing to act on, so each of the operations
    // below returns 0.
    EXPECT_EQ(0, it.iteratorCurrent(&value));
    EXPECT_EQ(0, it.iteratorRemove());
    EXPECT_EQ(0, it.iteratorUpdate(&value));
    char name[32];
    EXPECT_EQ(0, it.iteratorGetName(name));
}

TEST_F(CorvaneFoundationIterator, PositionIsTheSlotAfterTheEntryReturned)
{
    Add(s, 10);
    Add(s, 11);
    Add(s, 12);
    Add(s, 13);
    // Opened before marking, so that closing the marker does not compact the set and 11 stays in
    // slot 1.
    Open();
    Mark({11});
    int value = 0;
    int current = 0;
    struct Step { const char* what; int result; int value; long position; int currentResult; int current; };
    // Slots 0 to 3 hold 10, 11 (marked), 12 and 13. First returns slot 0 and leaves position 1;
    // next passes over slot 1, returns slot 2 and leaves 3; the next call returns slot 3 and
    // leaves 4, where no slot follows. One more call finds nothing and sets the position to -1.
    const Step steps[] = {
        // iteratorCurrent yields the following slot, marked or not.
        {"first", 1, 10, 1, 1, 11},
        {"next skips the mark", 1, 12, 3, 1, 13},
        {"next returns the last", 1, 13, 4, 0, 0},
        {"next past the end", 0, 13, -1, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Only the first row starts the walk, recognised by its address; the other rows continue
        // it, so the table depends on its order.
        const int result = (&step == steps) ? it.iteratorFirst(&value) : it.iteratorNext(&value);
        EXPECT_EQ(step.result, result);
        if (result) {
            EXPECT_EQ(step.value, value);
        }
        EXPECT_EQ(step.position, it.Position());
        current = 0;
        EXPECT_EQ(step.currentResult, it.iteratorCurrent(&current));
        if (step.currentResult) {
            EXPECT_EQ(step.current, current);
        }
    }
    EXPECT_EQ(0, it.iteratorCurrent(nullptr));
}

TEST_F(CorvaneFoundationIterator, LastEntryStaysCurrentForRemoveAndName)
{
    Add(s, 1);
    AddNamed(s, "last", 2);
    Open();
    int value;
    ASSERT_EQ(1, it.iteratorFirst(&value));
    ASSERT_EQ(1, it.iteratorNext(&value));
    ASSERT_EQ(2, value);
    // The position is now 2, behind the last slot, so there is no following entry. Remove and
    // get-name still act on slot 1, the entry last returned.
    EXPECT_EQ(0, it.iteratorCurrent(&value));
    char name[32] = "";
    EXPECT_EQ(1, it.iteratorGetName(name));
    EXPECT_STREQ("last", name);
    EXPECT_EQ(1, it.iteratorRemove());
    // The mark is added to the flags and the named flag stays, although the name no longer
    // resolves.
    EXPECT_EQ(SET_SLOT_NAMED | SET_SLOT_REMOVED, s.Flags(1));
    // Its name went with it.
    EXPECT_EQ(0, it.iteratorGetName(name));
    EXPECT_EQ(0, s.setRead(const_cast<char*>("last"), &value));
    EXPECT_EQ(0, it.iteratorUpdate(&value));  // already removed
    // The quantity counts marked slots too; it drops to 1 only when closing the iterator compacts
    // the set.
    EXPECT_EQ(2u, s.setQuantity());
    it.iteratorTerminate();
    EXPECT_EQ(1u, s.setQuantity());
}

TEST_F(CorvaneFoundationIterator, UpdateThroughTheWalk)
{
    AddNamed(s, "a", 1);
    Add(s, 2);
    Open();
    int value;
    ASSERT_EQ(1, it.iteratorFirst(&value));
    int replaced = 41;
    EXPECT_EQ(1, it.iteratorUpdate(&replaced));
    EXPECT_EQ(0, it.iteratorUpdate(nullptr));
    // Slot 0 was just returned, so the update lands there and not on slot 1, where the position
    // already points. The refused null update leaves the new value alone, as the walk below shows.
    EXPECT_EQ(SET_SLOT_NAMED | SET_SLOT_UPDATED, s.Flags(0));
    ASSERT_EQ(1, it.iteratorNext(&value));
    replaced = 42;
    EXPECT_EQ(1, it.iteratorUpdate(&replaced));
    EXPECT_EQ(SET_SLOT_UPDATED, s.Flags(1));
    it.iteratorTerminate();
    EXPECT_EQ(Ints({41, 42}), Walk(s));
    // The name still leads to the slot that was changed through the iterator.
    EXPECT_EQ(1, s.setRead(const_cast<char*>("a"), &value));
    EXPECT_EQ(41, value);
}

TEST_F(CorvaneFoundationIterator, GetNameOfUnnamedEntry)
{
    Add(s, 1);
    AddNamed(s, "b", 2);
    Open();
    int value;
    char name[32] = "unchanged";
    ASSERT_EQ(1, it.iteratorFirst(&value));
    // An entry without a name gives 0, the same result as a null buffer.
    EXPECT_EQ(0, it.iteratorGetName(name));
    EXPECT_EQ(0, it.iteratorGetName(nullptr));
    ASSERT_EQ(1, it.iteratorNext(&value));
    EXPECT_EQ(1, it.iteratorGetName(name));
    EXPECT_STREQ("b", name);
}
