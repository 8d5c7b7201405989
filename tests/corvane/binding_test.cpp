// What other programs bind to in Corvane's exported classes, seen as such a program
// sees it: this test imports Corvane.dll and calls the virtual functions by their
// slots. Slot 0 and 1 hold the destructor, then Initialize, Terminate and Validate;
// each class puts its own Validate in slot 4. Sizes and member offsets are pinned at
// compile time beside each class (foundation/pinlayout.h).
#include <windows.h>

#include <functional>

#include <gtest/gtest.h>

#include "corvane/browser/listview.h"
#include "corvane/foundation/base.h"
#include "corvane/foundation/ini.h"
#include "corvane/foundation/res.h"
#include "corvane/foundation/set.h"
#include "corvane/foundation/threaddata.h"
#include "tests/support/vtable.h"

namespace {

const int kInitializeSlot = 1;
const int kTerminateSlot = 2;
const int kValidateSlot = 3;

struct Plain : base {};

int Slot(base* object, int slot)
{
    return support::CallSlot<int>(object, slot);
}

}  // namespace

TEST(CorvaneBinding, BaseSlots)
{
    base* object = new Plain;
    EXPECT_EQ(0, Slot(object, kValidateSlot)) << "constructed";
    EXPECT_EQ(1, Slot(object, kInitializeSlot));
    EXPECT_EQ(1, object->IsInitialized());
    EXPECT_EQ(1, Slot(object, kValidateSlot)) << "initialised";
    EXPECT_EQ(1, Slot(object, kTerminateSlot));
    EXPECT_EQ(0, object->IsInitialized());
    EXPECT_EQ(1, Slot(object, kValidateSlot)) << "terminated";
    baseDelete(object);  // through the deleting destructor's slot
}

// Each class: base's Initialize and Terminate in slots 2 and 3 (they set the flags
// only); in slot 4 the class's own Validate, which asks for more than the initialised
// flag, and passes once the class's initialise operation ran.
TEST(CorvaneBinding, EachClassValidatesInSlotFour)
{
    set attachedTo;
    ASSERT_EQ(1, attachedTo.setInitialize(4));
    static int owner;
    listview* fakeOwner = reinterpret_cast<listview*>(&owner);
    char iniName[] = "binding.ini";
    struct Case {
        const char* name;
        std::function<base*()> make;
        std::function<int(base*)> initialise;
        std::function<void(base*)> terminate;
    } cases[] = {
        {"set", [] { return new set; }, [](base* o) { return static_cast<set*>(o)->setInitialize(8); },
         [](base* o) { static_cast<set*>(o)->setTerminate(); }},
        {"iterator", [] { return new iterator; },
         [&](base* o) { return static_cast<iterator*>(o)->iteratorInitialize(&attachedTo); },
         [](base* o) { static_cast<iterator*>(o)->iteratorTerminate(); }},
        {"ini", [] { return new ini; }, [&](base* o) { return static_cast<ini*>(o)->iniInitialize(iniName); },
         [](base* o) { static_cast<ini*>(o)->iniTerminate(); }},
        {"res", [] { return new res; },
         [](base* o) { return static_cast<res*>(o)->resInitialize(static_cast<void*>(GetModuleHandleA(nullptr))); },
         [](base* o) { static_cast<res*>(o)->resTerminate(); }},
        {"threaddata", [] { return new threaddata; },
         [&](base* o) { return static_cast<threaddata*>(o)->threaddataInitialize(fakeOwner); },
         [](base* o) { static_cast<threaddata*>(o)->threaddataTerminate(); }},
        {"listview", [] { return new listview; },
         [](base* o) { return static_cast<listview*>(o)->listviewInitialize(); },
         [](base* o) { static_cast<listview*>(o)->listviewTerminate(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base* flagsOnly = c.make();
        ASSERT_NE(nullptr, flagsOnly);
        EXPECT_EQ(0, Slot(flagsOnly, kValidateSlot)) << "constructed";
        EXPECT_EQ(1, Slot(flagsOnly, kInitializeSlot));
        EXPECT_EQ(1, flagsOnly->IsInitialized());
        EXPECT_EQ(0, Slot(flagsOnly, kValidateSlot)) << "the flag alone is not enough";
        EXPECT_EQ(1, Slot(flagsOnly, kTerminateSlot));
        EXPECT_EQ(0, flagsOnly->IsInitialized());
        baseDelete(flagsOnly);

        base* ready = c.make();
        ASSERT_NE(nullptr, ready);
        EXPECT_EQ(1, c.initialise(ready));
        EXPECT_EQ(1, Slot(ready, kValidateSlot)) << "after the class's initialise";
        c.terminate(ready);
        baseDelete(ready);
    }
    EXPECT_EQ(1, attachedTo.setTerminate());
}
