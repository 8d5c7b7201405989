// base: root of Corvane's two-phase objects (construct, initialise, terminate, delete).
// Construction never fails; class initialise operations acquire, terminate operations
// release; Validate tells whether the object is usable.
#ifndef CORVANE_BASE_H
#define CORVANE_BASE_H

#include "export.h"

class CORVANE_API base {
public:
    base();
    base(const base& other);
    base& operator=(const base& other);
    virtual ~base();

    // Slot order of the virtual table is fixed: destructor (slots 0 and 1), Initialize,
    // Terminate, Validate (docs/architecture.md, "What programs bind to"; checked by
    // CorvaneBinding). Sizes and offsets of the exported classes: foundation/pinlayout.h.
    virtual int Initialize();
    virtual int Terminate();
    virtual int Validate() const;

    int IsInitialized();

    // Zero-filled memory; null (never an exception) when the allocator has none.
    static void* operator new(unsigned int size) noexcept;
    static void operator delete(void* block);

protected:
    int initialisedFlag;
    int terminatedFlag;
};

// The library's diagnostic sink: takes a printf-style format and discards it.
CORVANE_API void Message(char* format, ...);

#endif
