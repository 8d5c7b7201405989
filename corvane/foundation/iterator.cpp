// iterator: walks one set's slots in order, skipping removed ones. The position is the
// slot after the entry returned last, so iteratorCurrent yields the following slot.
#include <windows.h>

#include <cstring>

#include "guards.h"
#include "pinlayout.h"
#include "set.h"

iterator::iterator() : attached(nullptr), position(-1)
{
    CORVANE_PIN_SIZE(iterator, 20);
    CORVANE_PIN_OFFSET(iterator, attached, 12);
    CORVANE_PIN_OFFSET(iterator, position, 16);
}

iterator::~iterator() {}

CORVANE_DEFINE_DELETING_DESTRUCTOR(iterator)

int iterator::Validate() const
{
    if (!base::Validate() || !attached || attached->openIterators == 0 || !attached->Validate())
        return 0;
    return position >= -1 && position <= static_cast<long>(attached->count);
}

void iterator::Detach()
{
    position = -1;
    if (!attached)
        return;
    attached->CloseIterator();
    attached->setPurge();
    attached = nullptr;
}

int iterator::iteratorInitialize(set* owner)
{
    if (!owner)
        return 0;
    // Attached already: let go of that set first, so that it does not stay counted. The
    // iterator is not terminated by this: an owner that sees it initialised still
    // terminates it, which releases the new set.
    Detach();
    initialisedFlag = 1;
    position = -1;
    if (!owner->OpenIterator())
        return 0;
    attached = owner;
    if (Validate())
        return 1;
    owner->CloseIterator();
    attached = nullptr;
    return 0;
}

int iterator::iteratorTerminate()
{
    if (!Validate())
        return 0;
    Detach();
    terminatedFlag = 1;
    return 1;
}

int iterator::iteratorFirst(void* entry)
{
    if (!Validate() || !entry)
        return 0;
    CriticalSectionLock held(attached->lock);
    if (attached->count == 0)
        return 0;
    position = 0;
    return iteratorNext(entry);
}

int iterator::iteratorNext(void* entry)
{
    if (!Validate() || !entry || position == -1)
        return 0;
    CriticalSectionLock held(attached->lock);
    for (;;) {
        if (static_cast<unsigned long>(position) >= attached->count) {
            position = -1;
            return 0;
        }
        const unsigned long slot = static_cast<unsigned long>(position);
        // A removed slot's bytes reach the buffer too before it is skipped.
        memcpy(entry, attached->Slot(slot) + SET_FLAGS_SIZE, attached->entrySize);
        ++position;
        if (!(attached->SlotFlags(slot) & SET_SLOT_REMOVED))
            return 1;
    }
}

int iterator::iteratorCurrent(void* entry)
{
    if (!Validate() || !entry || position == -1)
        return 0;
    return attached->setReadAt(static_cast<unsigned long>(position), entry);
}

int iterator::iteratorRemove() const
{
    if (!Validate() || position <= 0)
        return 0;
    const unsigned long slot = static_cast<unsigned long>(position - 1);
    CriticalSectionLock held(attached->lock);
    // The name goes with the entry: a later lookup must not reach a removed slot, nor
    // another entry once compaction has moved it.
    attached->DropNameOf(slot);
    return attached->setRemoveAt(slot);
}

int iterator::iteratorUpdate(void* entry) const
{
    if (!Validate() || !entry || position <= 0)
        return 0;
    const unsigned long slot = static_cast<unsigned long>(position - 1);
    CriticalSectionLock held(attached->lock);
    if (slot >= attached->count || (attached->SlotFlags(slot) & SET_SLOT_REMOVED))
        return 0;
    return attached->setUpdateAt(slot, entry);
}

int iterator::iteratorGetName(char* name) const
{
    if (!Validate() || !name || position <= 0)
        return 0;
    return attached->setGetNameAt(static_cast<unsigned long>(position - 1), name);
}

CORVANE_MSVC_VTABLE("??_7iterator@@6B@", "_ZTV8iterator");
