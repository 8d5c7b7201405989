// Scope guards of the foundation library: a held critical section and an iterator
// that is terminated when the scope ends.
#ifndef CORVANE_GUARDS_H
#define CORVANE_GUARDS_H

#include <windows.h>

#include "set.h"

class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CRITICAL_SECTION& section) : held(section) { EnterCriticalSection(&held); }
    ~CriticalSectionLock() { LeaveCriticalSection(&held); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CRITICAL_SECTION& held;
};

// An iterator on one set for the length of a scope; open says whether it initialised.
class IteratorScope {
public:
    explicit IteratorScope(set* walked) : open(walked ? walk.iteratorInitialize(walked) : 0) {}
    ~IteratorScope()
    {
        if (open)
            walk.iteratorTerminate();
    }
    IteratorScope(const IteratorScope&) = delete;
    IteratorScope& operator=(const IteratorScope&) = delete;

    iterator walk;
    int open;
};

#endif
