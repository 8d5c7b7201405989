// base: root of Corvane's two-phase objects (construct, initialise, terminate, delete).
// Construction never fails; class initialise operations acquire, terminate operations
// release; Validate tells whether the object is usable.
#ifndef CORVANE_BASE_H
#define CORVANE_BASE_H

#include "export.h"

// Slot 0 of every virtual table is the deleting destructor as the platform's own
// compiler lays it out: thiscall, one unsigned argument (bit 0: free the object with
// the class's operator delete), returning the object. Compilers of that ABI make it
// from the virtual destructor. g++ would give a virtual destructor two slots, so under
// g++ the destructors are not virtual and slot 0 is deletingDestructor: each derived
// class declares it with CORVANE_DELETING_DESTRUCTOR(class) and defines it in one
// source file with CORVANE_DEFINE_DELETING_DESTRUCTOR(class). Delete through
// baseDelete (or, in that ABI, delete): a g++ delete-expression on a base pointer
// would not reach the derived destructor.
#if defined(_MSC_VER)
#define CORVANE_DELETING_DESTRUCTOR(cls)
#define CORVANE_DEFINE_DELETING_DESTRUCTOR(cls)
#else
#define CORVANE_DELETING_DESTRUCTOR(cls) void* deletingDestructor(unsigned int flags) override;
#define CORVANE_DEFINE_DELETING_DESTRUCTOR(cls)   \
    void* cls::deletingDestructor(unsigned int flags) \
    {                                             \
        this->~cls();                             \
        if (flags & 1)                            \
            cls::operator delete(this);           \
        return this;                              \
    }
#endif

class CORVANE_API base {
public:
    base();
    base(const base& other);
    base& operator=(const base& other);

    // Slot order of the virtual table is fixed: deleting destructor, Initialize,
    // Terminate, Validate (docs/architecture.md, "What programs bind to"; checked by
    // CorvaneBinding and the MSVC-ABI binding program). Sizes and offsets of the
    // exported classes: foundation/pinlayout.h.
#if defined(_MSC_VER)
    virtual ~base();
#else
    virtual void* deletingDestructor(unsigned int flags);
    ~base();
#endif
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

// Destroys and frees an object through slot 0 of its virtual table; null is ignored.
inline void baseDelete(base* object)
{
#if defined(_MSC_VER)
    delete object;
#else
    if (object)
        object->deletingDestructor(1);
#endif
}

#endif
