// Pins of what other programs bind to in Corvane's exported classes: the size of each
// class and the offset of each member (docs/architecture.md, "What programs bind to").
// A program built against these headers derives from the classes and reads their
// protected members at these offsets, so a change here breaks it.
#ifndef CORVANE_PINLAYOUT_H
#define CORVANE_PINLAYOUT_H

#include <cstddef>

// offsetof on a class with virtual functions is only conditionally supported; g++
// gives it (single inheritance, the vtable pointer first) with a warning, off here.
// Used inside a member of the class, which may name its protected members.
#define CORVANE_PIN_OFFSET(type, member, offset)                                                           \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") static_assert( \
        offsetof(type, member) == (offset), #type "::" #member " is at " #offset);                         \
    _Pragma("GCC diagnostic pop")

#define CORVANE_PIN_SIZE(type, size) static_assert(sizeof(type) == (size), "sizeof(" #type ") is " #size)

#endif
