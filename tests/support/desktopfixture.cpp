// Helpers for tests of the desktop object.
#include "desktopfixture.h"
#include "diagnostics.h"

#include "corvane/foundation/services.h"

namespace clienttest {

// Wraps a desktop, a client library reference and the current directory for tests. DesktopScope
// and HeldLibrary release what they own when they go out of scope, and the library's counters can
// be read only while a HeldLibrary or another reference keeps it loaded.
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
    baseDelete(object);
}

int DesktopScope::Terminate()
{
    terminated = true;
    return object->desktopTerminate();
}

HeldLibrary::HeldLibrary(const std::string& path) : module(LoadLibraryA(path.c_str())) {}

HeldLibrary::~HeldLibrary()
{
    if (module)
        FreeLibrary(module);
}

long HeldLibrary::InitCount() const
{
    TAMBY_DIAGNOSTICS d;
    return module && support::ReadClientDiagnostics(&d, module) ? static_cast<long>(d.initCount) : -1;
}

::testing::AssertionResult HeldLibrary::NothingHeld() const
{
    if (!module)
        return ::testing::AssertionFailure() << "the client library is not held";
    return support::ClientHoldsNothing(module);
}

std::string CurrentDirectory()
{
    char directory[MAX_PATH * 2];
    DWORD length = GetCurrentDirectoryA(sizeof directory, directory);
    // On success the length excludes the terminator; for a buffer too small it is the size needed,
    // which is not below 520. That case gives an empty string, as does a failure, which returns 0.
    return std::string(directory, length < sizeof directory ? length : 0);
}

}  // namespace clienttest
