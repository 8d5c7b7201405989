// Helpers for tests of the desktop object.
#include "client/desktoptest.h"

#include "foundation/services.h"

namespace clienttest {

// Supplies the desktop tests with an object that is set up and torn down by scope, and with a view
// of what the client library still holds. DesktopScope pairs initialise with terminate, and
// HeldLibrary reads the library's own counters through its diagnostics export.
res* ServicesRes()
{
    res* resources = nullptr;
    if (!servicesGetServicesRes(&resources))
        return nullptr;
    return resources;
}

DesktopScope::DesktopScope() : object(new desktop)
{
    if (object)
        object->desktopInitialize(ServicesRes());
}

DesktopScope::~DesktopScope()
{
    if (object && !terminated)
        object->desktopTerminate();
    delete object;
}

int DesktopScope::Terminate()
{
    // Stops the destructor from terminating the object a second time. The destructor still deletes
    // it.
    terminated = true;
    return object->desktopTerminate();
}

// Takes its own reference, so the library and its counters stay available after other code frees
// it.
HeldLibrary::HeldLibrary(const std::string& path) : module(LoadLibraryA(path.c_str())) {}

HeldLibrary::~HeldLibrary()
{
    if (module)
        FreeLibrary(module);
}

bool HeldLibrary::Read(TAMBY_DIAGNOSTICS* out) const
{
    if (!module)
        return false;
    auto diagnostics = reinterpret_cast<STATUS(WINAPI*)(TAMBY_DIAGNOSTICS*)>(
        reinterpret_cast<void*>(GetProcAddress(module, "TambyDiagnostics")));
    if (!diagnostics)
        return false;
    *out = TAMBY_DIAGNOSTICS();
    out->size = sizeof *out;
    return diagnostics(out) == TAMBY_OK;
}

long HeldLibrary::InitCount() const
{
    // -1 means the counters could not be read, which a count of 0 must not hide.
    TAMBY_DIAGNOSTICS d;
    return Read(&d) ? static_cast<long>(d.initCount) : -1;
}

::testing::AssertionResult HeldLibrary::NothingHeld() const
{
    TAMBY_DIAGNOSTICS d;
    if (!Read(&d))
        return ::testing::AssertionFailure() << "no diagnostics from the client library";
    if (d.initCount || d.databases || d.notes || d.indexes || d.memoryBlocks || d.locks)
        return ::testing::AssertionFailure()
               << "held: run time " << d.initCount << ", databases " << d.databases << ", notes " << d.notes
               << ", indexes " << d.indexes << ", blocks " << d.memoryBlocks << ", locks " << d.locks;
    return ::testing::AssertionSuccess();
}

std::string CurrentDirectory()
{
    char directory[MAX_PATH * 2];
    DWORD length = GetCurrentDirectoryA(sizeof directory, directory);
    // When the buffer is too small, the call returns the size needed, which is not below sizeof
    // directory. That case and a failure, which returns 0, both give an empty string.
    return std::string(directory, length < sizeof directory ? length : 0);
}

}  // namespace clienttest
