// Tessik's three exports and its entry point.
#include <windows.h>

#include "entryreader.h"
#include "importclaim.h"
#include "importstate.h"
#include "rangeanalysis.h"
#include "tessik.h"

// Loading and unloading take nothing and free nothing: the cells are global-memory
// blocks that a host may still read after FreeLibrary; only TermTessik frees them.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

extern "C" int WINAPI MakeRangeFromView(const char* server, const char* file, const char* view, DWORD* columns,
                                        DWORD* rows)
{
    ImportCall call(ImportCall::Start);
    if (!call.Admitted())
        return TESSIK_FAILED;
    return MakeRange(server, file, view, columns, rows);
}

extern "C" int WINAPI GetViewEntry(ViewCellTable** table)
{
    ImportCall call(ImportCall::Continue);
    if (!call.Admitted())
        return TESSIK_FAILED;
    int result = BuildCellTable(table);
    if (result == TESSIK_OK)
        importState.cellTableHandedOut = 1;
    return result;
}

extern "C" int WINAPI TermTessik(void)
{
    // Refused, it frees nothing: the table it would free is another thread's, or the
    // one a running call is building or handing out.
    ImportCall call(ImportCall::End);
    if (!call.Admitted())
        return 0;
    // Also the working buffers of an import given up after MakeRangeFromView, and the
    // tables of earlier imports that the host kept past the next MakeRangeFromView.
    ReleaseImport();
    return 0;
}
