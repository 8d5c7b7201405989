// Constructors as programs of the platform's own compiler call them: thiscall, and the
// object back in EAX, which g++'s constructors do not give. Corvane.def exports each
// under that compiler's name; the other members need no such thunk (thiscall, cdecl
// and stdcall agree between the two).
#include <new>

#include "corvane/browser/listview.h"
#include "corvane/foundation/ini.h"
#include "corvane/foundation/res.h"
#include "corvane/foundation/set.h"
#include "corvane/foundation/threaddata.h"

#define CORVANE_MSVC_CONSTRUCTOR(cls) \
    extern "C" __attribute__((thiscall)) cls* corvaneMsvcNew_##cls(cls* self) { return ::new (self) cls; }

CORVANE_MSVC_CONSTRUCTOR(base)
CORVANE_MSVC_CONSTRUCTOR(set)
CORVANE_MSVC_CONSTRUCTOR(iterator)
CORVANE_MSVC_CONSTRUCTOR(ini)
CORVANE_MSVC_CONSTRUCTOR(res)
CORVANE_MSVC_CONSTRUCTOR(threaddata)
CORVANE_MSVC_CONSTRUCTOR(listview)

extern "C" __attribute__((thiscall)) base* corvaneMsvcCopy_base(base* self, const base* other)
{
    return ::new (self) base(*other);
}
