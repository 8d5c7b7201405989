// What other programs bind to in Corvane's exported classes, seen as a MinGW program
// sees it: this test imports Corvane.dll and calls the virtual functions by their
// slots. Slot 0 holds the deleting destructor of the platform compiler's form, then
// Initialize, Terminate and Validate; each class puts its own Validate in slot 3. The
// same from a program of that compiler's ABI: tests/corvane/msvc. Sizes and member
// offsets are pinned at compile time beside each class (foundation/pinlayout.h).
#include <windows.h>

#include <functional>
#include <new>

#include <gtest/gtest.h>

#include "corvane/browser/listview.h"
#include "corvane/foundation/base.h"
#include "corvane/foundation/ini.h"
#include "corvane/foundation/res.h"
#include "corvane/foundation/set.h"
#include "corvane/foundation/threaddata.h"
#include "tests/support/vtable.h"

namespace {

const int kDeletingDestructorSlot = 0;
const int kInitializeSlot = 1;
const int kTerminateSlot = 2;
const int kValidateSlot = 3;

int Slot(base* object, int slot)
{
    return support::CallSlot<int>(object, slot);
}

void* TableOf(const void* object)
{
    return *static_cast<void* const*>(object);
}

void* Export(const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("Corvane.dll"), name));
}

int destroyed;

// A class of the program's own, derived from base as a MinGW program derives.
class Counted : public base {
public:
    ~Counted() { ++destroyed; }
    CORVANE_DELETING_DESTRUCTOR(Counted)
};

CORVANE_DEFINE_DELETING_DESTRUCTOR(Counted)

}  // namespace

TEST(CorvaneBinding, BaseSlots)
{
    base* object = new base;
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(Export("??_7base@@6B@"), TableOf(object)) << "the table under the platform compiler's name";
    void* const* table = static_cast<void* const*>(TableOf(object));
    EXPECT_EQ(Export("?Initialize@base@@UAEHXZ"), table[kInitializeSlot]);
    EXPECT_EQ(Export("?Terminate@base@@UAEHXZ"), table[kTerminateSlot]);
    EXPECT_EQ(Export("?Validate@base@@UBEHXZ"), table[kValidateSlot]);
    EXPECT_EQ(0, Slot(object, kValidateSlot)) << "constructed";
    EXPECT_EQ(1, Slot(object, kInitializeSlot));
    EXPECT_EQ(1, object->IsInitialized());
    EXPECT_EQ(1, Slot(object, kValidateSlot)) << "initialised";
    EXPECT_EQ(1, Slot(object, kTerminateSlot));
    EXPECT_EQ(0, object->IsInitialized());
    EXPECT_EQ(1, Slot(object, kValidateSlot)) << "terminated";
    baseDelete(object);
}

// Slot 0 takes the flags of the platform compiler's deleting destructor: it always
// destroys and returns the object, and frees it only when bit 0 is set.
TEST(CorvaneBinding, DeletingDestructorSlot)
{
    alignas(Counted) unsigned char storage[sizeof(Counted)];
    Counted* inPlace = ::new (storage) Counted;
    destroyed = 0;
    EXPECT_EQ(static_cast<void*>(inPlace), support::CallSlot<void*>(inPlace, kDeletingDestructorSlot, 0u));
    EXPECT_EQ(1, destroyed) << "destroyed, not freed";

    base* held = new Counted;
    ASSERT_NE(nullptr, held);
    EXPECT_EQ(1, Slot(held, kInitializeSlot));
    EXPECT_EQ(1, Slot(held, kValidateSlot)) << "base's Validate, inherited";
    destroyed = 0;
    baseDelete(held);
    EXPECT_EQ(1, destroyed) << "baseDelete reaches the derived destructor";
    baseDelete(nullptr);
}

// Each class: its table under both names; base's Initialize and Terminate in slots 1
// and 2 (they set the flags only); in slot 3 the class's own Validate, which asks for
// more than the initialised flag and passes once the class's initialise operation ran.
TEST(CorvaneBinding, EachClassValidatesInSlotThree)
{
    set attachedTo;
    ASSERT_EQ(1, attachedTo.setInitialize(4));
    static int owner;
    listview* fakeOwner = reinterpret_cast<listview*>(&owner);
    char iniName[] = "binding.ini";
    char name[] = "entry";
    struct Case {
        const char* name;
        const char* table;  // the platform compiler's name of its virtual table, if exported
        std::function<base*()> make;
        std::function<int(base*)> initialise;
        std::function<int(base*)> use;  // one operation of the class, 1 when it worked
        std::function<void(base*)> terminate;
    } cases[] = {
        {"set", "??_7set@@6B@", [] { return new set; },
         [](base* o) { return static_cast<set*>(o)->setInitialize(8); },
         [&](base* o) {
             set* s = static_cast<set*>(o);
             char entry[8] = "value", back[8] = {};
             return s->setAdd(name, entry) && s->setRead(name, back) && back[0] == 'v' && s->setQuantity() == 1;
         },
         [](base* o) { static_cast<set*>(o)->setTerminate(); }},
        {"iterator", "??_7iterator@@6B@", [] { return new iterator; },
         [&](base* o) { return static_cast<iterator*>(o)->iteratorInitialize(&attachedTo); },
         [&](base* o) {
             int entry = 5, back = 0;
             return attachedTo.setAdd(&entry) && static_cast<iterator*>(o)->iteratorFirst(&back) && back == 5;
         },
         [](base* o) { static_cast<iterator*>(o)->iteratorTerminate(); }},
        {"ini", "??_7ini@@6B@", [] { return new ini; },
         [&](base* o) { return static_cast<ini*>(o)->iniInitialize(iniName); },
         [](base* o) {
             char value[PATH_BUFFER_SIZE];
             return !static_cast<ini*>(o)->iniGetEntry("none", "none", value);
         },
         [](base* o) { static_cast<ini*>(o)->iniTerminate(); }},
        {"res", "??_7res@@6B@", [] { return new res; },
         [](base* o) { return static_cast<res*>(o)->resInitialize(static_cast<void*>(GetModuleHandleA("Corvane.dll"))); },
         [](base* o) {
             char text[256] = {};
             return static_cast<res*>(o)->resLoadString(301, text) && text[0] != 0;
         },
         [](base* o) { static_cast<res*>(o)->resTerminate(); }},
        {"threaddata", "??_7threaddata@@6B@", [] { return new threaddata; },
         [&](base* o) { return static_cast<threaddata*>(o)->threaddataInitialize(fakeOwner); },
         [](base* o) { return static_cast<threaddata*>(o)->threaddataGetTerminate() != nullptr; },
         [](base* o) { static_cast<threaddata*>(o)->threaddataTerminate(); }},
        {"listview", nullptr, [] { return new listview; },
         [](base* o) { return static_cast<listview*>(o)->listviewInitialize(); },
         [](base* o) {
             listview* l = static_cast<listview*>(o);
             char text[] = "Sales", back[HIGHLIGHT_SIZE] = {};
             return l->listviewSetHighlight(text) && l->listviewGetHighlight(back) && back[0] == 'S';
         },
         [](base* o) { static_cast<listview*>(o)->listviewTerminate(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base* flagsOnly = c.make();
        ASSERT_NE(nullptr, flagsOnly);
        if (c.table) {
            EXPECT_EQ(Export(c.table), TableOf(flagsOnly));
        }
        EXPECT_EQ(0, Slot(flagsOnly, kValidateSlot)) << "constructed";
        EXPECT_EQ(1, Slot(flagsOnly, kInitializeSlot));
        EXPECT_EQ(1, flagsOnly->IsInitialized());
        EXPECT_EQ(0, Slot(flagsOnly, kValidateSlot)) << "the flag alone is not enough";
        EXPECT_EQ(1, Slot(flagsOnly, kTerminateSlot));
        EXPECT_EQ(0, flagsOnly->IsInitialized());
        support::CallSlot<void*>(flagsOnly, kDeletingDestructorSlot, 1u);

        base* ready = c.make();
        ASSERT_NE(nullptr, ready);
        EXPECT_EQ(1, c.initialise(ready));
        EXPECT_EQ(1, Slot(ready, kValidateSlot)) << "after the class's initialise";
        EXPECT_EQ(1, c.use(ready));
        c.terminate(ready);
        baseDelete(ready);
    }
    EXPECT_EQ(1, attachedTo.setTerminate());
}
