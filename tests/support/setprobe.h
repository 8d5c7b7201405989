// Test views into a set's and an iterator's fields, and small entry helpers.
#ifndef TESTS_SUPPORT_SETPROBE_H
#define TESTS_SUPPORT_SETPROBE_H

#include <cstring>
#include <vector>

#include "corvane/foundation/set.h"

struct SetProbe : set {
    unsigned long Capacity() const { return capacity; }
    unsigned long Step() const { return growthStep; }
    unsigned long Count() const { return count; }
    unsigned short OpenIterators() const { return openIterators; }
    unsigned short Flags(unsigned long slot) const
    {
        unsigned short flags;
        memcpy(&flags, slotBlock + slot * (entrySize + 2), sizeof flags);
        return flags;
    }
    int Entry(unsigned long slot) const
    {
        int value;
        memcpy(&value, slotBlock + slot * (entrySize + 2) + 2, sizeof value);
        return value;
    }
    // Every slot's entry, removed or not, in slot order.
    std::vector<int> Slots() const
    {
        std::vector<int> all;
        for (unsigned long i = 0; i < count; ++i)
            all.push_back(Entry(i));
        return all;
    }
};

struct IteratorProbe : iterator {
    long Position() const { return position; }
};

// Entries in these tests are ints.
inline int Add(set& s, int value) { return s.setAdd(&value); }
inline int AddNamed(set& s, const char* name, int value) { return s.setAdd(const_cast<char*>(name), &value); }

// The live entries, as an iterator walks them.
inline std::vector<int> Walk(set& s)
{
    std::vector<int> seen;
    iterator it;
    if (!it.iteratorInitialize(&s))
        return seen;
    int value;
    for (int more = it.iteratorFirst(&value); more; more = it.iteratorNext(&value))
        seen.push_back(value);
    it.iteratorTerminate();
    return seen;
}

#endif
