// set: slots of entry size + 2 bytes (flag word, entry) in one locked movable block.
// The name index is a set of name records kept in slot order; compaction and removal
// through an iterator keep it in step, so a name always reaches its own entry or fails.
#include <windows.h>

#include <cstring>

#include "guards.h"
#include "pinlayout.h"
#include "set.h"

// Growth and the name index.
constexpr unsigned long SET_MIN_CAPACITY = 3;
constexpr unsigned long SET_FIRST_STEP = 3;
constexpr int SET_NAME_SIZE = 32;                 // 31 bytes and the terminator
constexpr unsigned long SET_NAME_RECORD_SIZE = 4 + SET_NAME_SIZE;  // slot number, name

struct set::NameRecord {
    unsigned long slot;
    char name[SET_NAME_SIZE];
};

namespace {

// A name is usable when it is present and shorter than SET_NAME_SIZE bytes; the test
// reads no further than that.
bool NameFits(const char* name)
{
    return name && memchr(name, '\0', SET_NAME_SIZE) != nullptr;
}

// Adds flags to a slot's flag word.
void AddSlotFlags(unsigned char* slot, unsigned short add)
{
    unsigned short flags;
    memcpy(&flags, slot, sizeof flags);
    flags |= add;
    memcpy(slot, &flags, sizeof flags);
}

}  // namespace

set::set()
    : slotBlock(nullptr), capacity(0), count(0), growthStep(SET_FIRST_STEP), entrySize(0),
      openIterators(0), nameIndex(nullptr)
{
    static_assert(sizeof(NameRecord) == SET_NAME_RECORD_SIZE, "name record layout");
    CORVANE_PIN_SIZE(set, 64);
    CORVANE_PIN_OFFSET(set, slotBlock, 12);
    CORVANE_PIN_OFFSET(set, capacity, 16);
    CORVANE_PIN_OFFSET(set, count, 20);
    CORVANE_PIN_OFFSET(set, growthStep, 24);
    CORVANE_PIN_OFFSET(set, entrySize, 28);
    CORVANE_PIN_OFFSET(set, openIterators, 32);
    CORVANE_PIN_OFFSET(set, nameIndex, 36);
    CORVANE_PIN_OFFSET(set, lock, 40);
}

set::~set() {}

CORVANE_DEFINE_DELETING_DESTRUCTOR(set)

int set::Validate() const
{
    if (!base::Validate())
        return 0;
    return slotBlock && entrySize > 0 && capacity >= SET_MIN_CAPACITY && growthStep >= 1;
}

unsigned short set::SlotFlags(unsigned long slot) const
{
    unsigned short flags;
    memcpy(&flags, Slot(slot), sizeof flags);
    return flags;
}

int set::setInitialize(unsigned long size)
{
    // A live set keeps its entries: initialising it again would lose them.
    if (slotBlock)
        return 0;
    // The lock exists from an earlier, failed setInitialize until setTerminate.
    const int lockExists = IsInitialized();
    initialisedFlag = 1;
    terminatedFlag = 0;
    if (!lockExists)
        InitializeCriticalSection(&lock);
    if (size == 0)
        return 0;
    entrySize = size;
    if (!setResize(SET_MIN_CAPACITY))
        return 0;
    return Validate();
}

int set::setTerminate()
{
    if (!base::Validate() || terminatedFlag)
        return 0;
    {
        CriticalSectionLock held(lock);
        if (openIterators)
            return 0;
        terminatedFlag = 1;
        if (slotBlock) {
            HGLOBAL block = GlobalHandle(slotBlock);
            GlobalUnlock(block);
            GlobalFree(block);
            slotBlock = nullptr;
        }
        capacity = 0;
        count = 0;
        entrySize = 0;
        growthStep = SET_FIRST_STEP;
    }
    if (nameIndex) {
        nameIndex->setTerminate();
        baseDelete(nameIndex);
        nameIndex = nullptr;
    }
    DeleteCriticalSection(&lock);
    return 1;
}

int set::setResize(unsigned long newCapacity)
{
    CriticalSectionLock held(lock);
    if (newCapacity < SET_MIN_CAPACITY || entrySize > MAXDWORD - SET_FLAGS_SIZE)
        return 0;
    const unsigned long slotSize = entrySize + SET_FLAGS_SIZE;
    if (newCapacity > MAXDWORD / slotSize)
        return 0;
    const unsigned long bytes = newCapacity * slotSize;

    if (!slotBlock) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        if (!block)
            return 0;
        void* locked = GlobalLock(block);
        if (!locked) {
            GlobalFree(block);
            return 0;
        }
        slotBlock = static_cast<unsigned char*>(locked);
        capacity = newCapacity;
        return 1;
    }

    HGLOBAL block = GlobalHandle(slotBlock);
    GlobalUnlock(block);
    HGLOBAL grown = GlobalReAlloc(block, bytes, GMEM_MOVEABLE);
    if (!grown) {
        // The old block stays in use with the old capacity.
        slotBlock = static_cast<unsigned char*>(GlobalLock(block));
        return 0;
    }
    void* locked = GlobalLock(grown);
    if (!locked) {
        // Not expected for a valid handle; the set becomes invalid rather than dangling.
        GlobalFree(grown);
        slotBlock = nullptr;
        capacity = 0;
        count = 0;
        return 0;
    }
    slotBlock = static_cast<unsigned char*>(locked);
    capacity = newCapacity;
    return 1;
}

int set::setAppend(void* entry, unsigned short flags)
{
    if (!Validate() || !entry)
        return 0;
    CriticalSectionLock held(lock);
    if (count >= capacity) {
        growthStep = growthStep * 3 / 2;
        if (capacity > MAXDWORD - growthStep || !setResize(capacity + growthStep))
            return 0;
    }
    unsigned char* slot = Slot(count);
    memcpy(slot, &flags, sizeof flags);
    memcpy(slot + SET_FLAGS_SIZE, entry, entrySize);
    ++count;
    return 1;
}

// The one check of the operations on one slot: the set validates, their arguments are
// present and the slot is in use; act then runs on the slot's bytes under the lock.
template <typename Act>
int set::AtSlot(unsigned long slot, bool arguments, Act act)
{
    if (!Validate() || !arguments)
        return 0;
    CriticalSectionLock held(lock);
    if (slot >= count)
        return 0;
    act(Slot(slot));
    return 1;
}

int set::setReadAt(unsigned long slot, void* entry)
{
    return AtSlot(slot, entry != nullptr,
                  [&](unsigned char* bytes) { memcpy(entry, bytes + SET_FLAGS_SIZE, entrySize); });
}

int set::setRemoveAt(unsigned long slot)
{
    return AtSlot(slot, true, [&](unsigned char* bytes) { AddSlotFlags(bytes, SET_SLOT_REMOVED); });
}

int set::setUpdateAt(unsigned long slot, void* entry)
{
    return AtSlot(slot, entry != nullptr, [&](unsigned char* bytes) {
        AddSlotFlags(bytes, SET_SLOT_UPDATED);
        memcpy(bytes + SET_FLAGS_SIZE, entry, entrySize);
    });
}

int set::setAdd(void* entry)
{
    if (!Validate() || !entry)
        return 0;
    return setAppend(entry, 0);
}

int set::setAdd(char* name, void* entry)
{
    if (!Validate() || !NameFits(name) || !entry)
        return 0;
    // Held from the uniqueness test to the append, so that two threads cannot add
    // the same name and the record's slot number is the slot the entry takes.
    CriticalSectionLock held(lock);
    if (!nameIndex) {
        set* index = new set;
        if (!index)
            return 0;
        if (!index->setInitialize(SET_NAME_RECORD_SIZE)) {
            index->setTerminate();
            baseDelete(index);
            return 0;
        }
        nameIndex = index;
    }
    unsigned long existing;
    if (setFindName(name, &existing))
        return 0;

    NameRecord record = {};
    record.slot = count;
    lstrcpynA(record.name, name, SET_NAME_SIZE);
    if (!nameIndex->setAdd(&record))
        return 0;
    if (setAppend(entry, SET_SLOT_NAMED))
        return 1;
    // The entry did not fit: its record must not name the slot the next add takes.
    FindRecord(nullptr, record.slot, nullptr, 1);
    return 0;
}

unsigned long set::setQuantity()
{
    if (!Validate())
        return 0;
    CriticalSectionLock held(lock);
    return count;
}

// Walks the name index for the first record with that name (name not null) or that
// slot number; copies it to found when given, and deletes it from the index when take
// is set. Callers hold this set's lock.
int set::FindRecord(const char* name, unsigned long slot, NameRecord* found, int take)
{
    if (!nameIndex)
        return 0;
    IteratorScope names(nameIndex);
    if (!names.open)
        return 0;
    NameRecord record;
    for (int more = names.walk.iteratorFirst(&record); more; more = names.walk.iteratorNext(&record)) {
        const bool match = name ? lstrcmpA(record.name, name) == 0 : record.slot == slot;
        if (!match)
            continue;
        record.name[SET_NAME_SIZE - 1] = '\0';
        if (found)
            *found = record;
        if (take)
            names.walk.iteratorRemove();
        return 1;
    }
    return 0;
}

int set::setFindName(char* name, unsigned long* slot)
{
    if (!Validate() || !name || !slot)
        return 0;
    CriticalSectionLock held(lock);
    NameRecord record;
    if (!FindRecord(name, 0, &record, 0))
        return 0;
    *slot = record.slot;
    return 1;
}

int set::setGetNameAt(unsigned long slot, char* name)
{
    if (!Validate() || !name)
        return 0;
    CriticalSectionLock held(lock);
    if (slot >= count || !nameIndex)
        return 0;
    NameRecord record;
    if (!FindRecord(nullptr, slot, &record, 0))
        return 0;
    lstrcpynA(name, record.name, SET_NAME_SIZE);
    return 1;
}

int set::setRemove(char* name)
{
    if (!Validate() || !NameFits(name))
        return 0;
    CriticalSectionLock held(lock);
    NameRecord record;
    if (!FindRecord(name, 0, &record, 1))
        return 0;
    setRemoveAt(record.slot);
    return 1;
}

int set::setRead(char* name, void* entry)
{
    if (!Validate() || !NameFits(name) || !entry)
        return 0;
    CriticalSectionLock held(lock);
    unsigned long slot;
    if (!setFindName(name, &slot))
        return 0;
    return setReadAt(slot, entry);
}

int set::setUpdate(char* name, void* entry)
{
    if (!Validate() || !NameFits(name) || !entry)
        return 0;
    CriticalSectionLock held(lock);
    unsigned long slot;
    if (!setFindName(name, &slot))
        return 0;
    return setUpdateAt(slot, entry);
}

void set::DropNameOf(unsigned long slot)
{
    CriticalSectionLock held(lock);
    if (slot < count && (SlotFlags(slot) & SET_SLOT_NAMED))
        FindRecord(nullptr, slot, nullptr, 1);
}

// Gives every name record the slot its entry will have after compaction and marks the
// records of removed slots. One pass: records lie in slot order, as named adds append
// them and neither renumbering nor removal changes their order. Callers hold the lock.
void set::RenumberNames()
{
    if (!nameIndex || !nameIndex->Validate())
        return;
    CriticalSectionLock heldIndex(nameIndex->lock);
    unsigned long record = 0;
    unsigned long kept = 0;
    NameRecord name;
    auto readRecord = [&](unsigned long at) {
        memcpy(&name, nameIndex->Slot(at) + SET_FLAGS_SIZE, sizeof name);
    };
    auto writeRecord = [&](unsigned long at) {
        memcpy(nameIndex->Slot(at) + SET_FLAGS_SIZE, &name, sizeof name);
    };
    for (unsigned long slot = 0; slot < count; ++slot) {
        const bool removed = (SlotFlags(slot) & SET_SLOT_REMOVED) != 0;
        while (record < nameIndex->count) {
            if (nameIndex->SlotFlags(record) & SET_SLOT_REMOVED) {
                ++record;
                continue;
            }
            readRecord(record);
            if (name.slot > slot)
                break;
            if (name.slot == slot && !removed) {
                name.slot = kept;
                writeRecord(record);
            } else {
                nameIndex->setRemoveAt(record);
            }
            ++record;
        }
        if (!removed)
            ++kept;
    }
    // Records beyond the last slot name nothing.
    for (; record < nameIndex->count; ++record)
        nameIndex->setRemoveAt(record);
}

int set::setPurge()
{
    if (!Validate())
        return 0;
    CriticalSectionLock held(lock);
    if (openIterators || count == 0)
        return 0;

    RenumberNames();
    // Survivors move down in their order; one pass, each slot moved at most once.
    const unsigned long slotSize = entrySize + SET_FLAGS_SIZE;
    unsigned long kept = 0;
    for (unsigned long slot = 0; slot < count; ++slot) {
        if (SlotFlags(slot) & SET_SLOT_REMOVED)
            continue;
        if (kept != slot)
            memmove(Slot(kept), Slot(slot), slotSize);
        ++kept;
    }
    count = kept;
    if (nameIndex)
        nameIndex->setPurge();

    if (capacity - count > growthStep)
        return setResize(count + growthStep);
    return 1;
}

int set::setHook(char* /*name*/, unsigned short /*event*/, setHookCallback /*callback*/)
{
    return 0;
}

int set::setUnhook(char* /*name*/, setHookCallback /*callback*/)
{
    return 0;
}

int set::OpenIterator()
{
    if (!Validate())
        return 0;
    CriticalSectionLock held(lock);
    if (openIterators == 0xFFFF)
        return 0;
    ++openIterators;
    return 1;
}

void set::CloseIterator()
{
    CriticalSectionLock held(lock);
    if (openIterators)
        --openIterators;
}

CORVANE_MSVC_VTABLE("??_7set@@6B@", "_ZTV3set");
