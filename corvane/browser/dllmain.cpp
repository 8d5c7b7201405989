// Corvane's entry point: the module instance, OLE and the process's service resource.
#include <windows.h>

#include "browsestate.h"
#include "corvane/foundation/instance.h"
#include "corvane/foundation/services.h"
#include "ldlist.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        servicesRecordInstance(instance);
        ldlistInitialize();
        servicesServicesResInitialize(nullptr);
        break;
    case DLL_PROCESS_DETACH:
        // A load whose OLE start failed set up nothing to tear down. Otherwise OLE is
        // ended exactly once, however many references callers still hold.
        if (ldlistReferences() > 0) {
            ldlistSetReferences(1);
            servicesServicesResTerminate();
            ldlistTerminate();
        }
        // The dialog's bitmaps live as long as the library: a host that unloads and
        // loads it again would otherwise lose three GDI objects each time. At process
        // exit (reserved not null) the system reclaims them.
        if (!reserved)
            browseReleaseBitmaps();
        break;
    default:
        break;
    }
    return TRUE;
}
