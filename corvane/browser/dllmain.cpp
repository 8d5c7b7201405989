// Corvane's entry point: records the module instance.
#include <windows.h>

#include "browser/ldlist.h"

static HINSTANCE moduleInstance;

void* ldlistGetInstance()
{
    return moduleInstance;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH)
        moduleInstance = instance;
    return TRUE;
}
