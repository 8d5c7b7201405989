// The OLE reference count, process-wide, and the exported module instance.
#include <windows.h>
#include <ole2.h>

#include "ldlist.h"
#include "corvane/foundation/instance.h"

namespace {

// The OLE build this library was made for: major exactly, minor at least.
const WORD kOleMajor = 23;
const WORD kOleMinorAtLeast = 639;

// S_FALSE from OleInitialize means the thread had OLE already: that initialisation
// holds one reference of its own, so the count starts at 2.
const int kReferencesWhenAlreadyInitialised = 2;

int oleReferences;

}  // namespace

int ldlistReferences()
{
    return oleReferences;
}

void ldlistSetReferences(int count)
{
    oleReferences = count;
}

void* ldlistGetInstance()
{
    return servicesGetInstance();
}

int ldlistInitialize()
{
    if (oleReferences > 0) {
        ++oleReferences;
        return 1;
    }
    DWORD version = CoBuildVersion();
    if (HIWORD(version) != kOleMajor || LOWORD(version) < kOleMinorAtLeast)
        return 0;
    HRESULT result = OleInitialize(nullptr);
    if (result == S_OK) {
        oleReferences = 1;
        return 1;
    }
    if (result == S_FALSE) {
        oleReferences = kReferencesWhenAlreadyInitialised;
        return 1;
    }
    return 0;
}

int ldlistTerminate()
{
    if (oleReferences == 1)
        OleUninitialize();
    if (oleReferences > 0)
        --oleReferences;
    return 1;
}
