// Calls a virtual function by its slot in the object's virtual table, as a program
// built against the class's header does: the table's pointer first in the object, and
// member functions thiscall (g++ for 32-bit Windows). A class with a C++ virtual
// destructor has two destructor slots (complete and deleting) in g++'s layout; Corvane's
// base-derived classes have one, the deleting destructor of slot 0 (corvane/foundation/base.h).
#ifndef TESTS_SUPPORT_VTABLE_H
#define TESTS_SUPPORT_VTABLE_H

namespace support {

template <typename Result, typename... Arguments>
Result CallSlot(const void* object, int slot, Arguments... arguments)
{
    typedef Result(__attribute__((thiscall)) * Slot)(const void*, Arguments...);
    Slot const* table = *static_cast<Slot* const*>(object);
    return table[slot](object, arguments...);
}

}  // namespace support

#endif
