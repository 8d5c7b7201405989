// Tessik's three exports and its entry point.
#include <windows.h>

#include "entryreader.h"
#include "importstate.h"
#include "rangeanalysis.h"
#include "tessik.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    // Unloaded by FreeLibrary: the tables a host never gave back through TermTessik go
    // with the library. At process exit (reserved set) they go with the process.
    if (reason == DLL_PROCESS_DETACH && !reserved)
        ReleaseImport();
    return TRUE;
}

extern "C" int WINAPI MakeRangeFromView(const char* server, const char* file, const char* view, DWORD* columns,
                                        DWORD* rows)
{
    return MakeRange(server, file, view, columns, rows);
}

extern "C" int WINAPI GetViewEntry(ViewCellTable** table)
{
    int result = BuildCellTable(table);
    if (result == TESSIK_OK)
        importState.cellTableHandedOut = 1;
    return result;
}

extern "C" int WINAPI TermTessik(void)
{
    // Also the working buffers of an import given up after MakeRangeFromView, and the
    // tables of earlier imports that the host kept past the next MakeRangeFromView.
    ReleaseImport();
    return 0;
}
