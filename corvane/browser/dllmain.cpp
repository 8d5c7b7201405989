// Corvane's entry point: the module instance, OLE and the process's service resource.
#include <windows.h>

#include "browser/ldlist.h"
#include "foundation/services.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        ldlistRecordInstance(instance);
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
        break;
    default:
        break;
    }
    return TRUE;
}
