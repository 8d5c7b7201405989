// set: a locked, growable array of fixed-size entries in one movable global-memory
// block, optionally named; iterator: walks one set's entries in slot order.
// Removal only marks a slot; setPurge squeezes marked slots out when no iterator is open.
#ifndef CORVANE_SET_H
#define CORVANE_SET_H

#include <windows.h>

#include "base.h"
#include "limits.h"

class set;
class iterator;

// Callback type of setHook / setUnhook (never stored or called).
typedef void (*setHookCallback)(set* owner, unsigned short event, void* data);

class CORVANE_API set : public base {
public:
    set();
    ~set();
    CORVANE_DELETING_DESTRUCTOR(set)
    int Validate() const override;

    int setInitialize(unsigned long entrySize);
    int setTerminate();
    int setAdd(void* entry);
    int setAdd(char* name, void* entry);
    unsigned long setQuantity();
    int setPurge();
    int setRemove(char* name);
    int setRead(char* name, void* entry);
    int setUpdate(char* name, void* entry);
    int setHook(char* name, unsigned short event, setHookCallback callback);
    int setUnhook(char* name, setHookCallback callback);

protected:
    friend class iterator;

    int setResize(unsigned long newCapacity);
    int setAppend(void* entry, unsigned short flags);
    int setReadAt(unsigned long slot, void* entry);
    int setRemoveAt(unsigned long slot);
    int setUpdateAt(unsigned long slot, void* entry);
    int setFindName(char* name, unsigned long* slot);
    int setGetNameAt(unsigned long slot, char* name);

    unsigned char* slotBlock;
    unsigned long capacity;
    unsigned long count;
    unsigned long growthStep;
    unsigned long entrySize;
    unsigned short openIterators;
    set* nameIndex;
    mutable CRITICAL_SECTION lock;

private:
    struct NameRecord;
    unsigned char* Slot(unsigned long slot) const { return slotBlock + slot * (entrySize + SET_FLAGS_SIZE); }
    unsigned short SlotFlags(unsigned long slot) const;
    template <typename Act>
    int AtSlot(unsigned long slot, bool arguments, Act act);
    int OpenIterator();
    void CloseIterator();
    int FindRecord(const char* name, unsigned long slot, NameRecord* found, int take);
    void DropNameOf(unsigned long slot);
    void RenumberNames();
};

class CORVANE_API iterator : public base {
public:
    iterator();
    ~iterator();
    CORVANE_DELETING_DESTRUCTOR(iterator)
    int Validate() const override;

    int iteratorInitialize(set* owner);
    int iteratorTerminate();
    int iteratorFirst(void* entry);
    int iteratorNext(void* entry);
    int iteratorCurrent(void* entry);
    int iteratorRemove() const;
    int iteratorUpdate(void* entry) const;
    int iteratorGetName(char* name) const;

protected:
    set* attached;
    long position;  // -1: no current entry; else the slot after the one returned last

private:
    // Lets go of the attached set (its open-iterator count, then compaction).
    void Detach();
};

#endif
