// Tessik's three exports and its entry point, and the one import state they share.
#include <windows.h>

#include "entryreader.h"
#include "importclaim.h"
#include "importstate.h"
#include "rangeanalysis.h"
#include "tessik.h"

namespace {

// One per process, used by one export call at a time (ImportCall); all zero when the
// library is loaded. Each export hands it, or the part a step needs, to its steps.
ViewImportState importState;

}  // namespace

// Loading and unloading take nothing and free nothing: the cells are global-memory
// blocks that a host may still read after FreeLibrary; only TermTessik frees them.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

extern "C" int WINAPI MakeRangeFromView(const char* server, const char* file, const char* view, DWORD* columns,
                                        DWORD* rows)
{
    ImportCall call;
    if (!call.Admitted())
        return TESSIK_FAILED;
    return MakeRange(&importState, server, file, view, columns, rows);
}

extern "C" int WINAPI GetViewEntry(ViewCellTable** table)
{
    ImportCall call;
    if (!call.Admitted())
        return TESSIK_FAILED;
    int result = BuildCellTable(&importState, table);
    if (result == TESSIK_OK)
        importState.cells.handedOut = 1;
    return result;
}

extern "C" int WINAPI TermTessik(void)
{
    // Refused, it frees nothing: a running call may be building or handing out the
    // table it would free.
    ImportCall call;
    if (!call.Admitted())
        return 0;
    // Also the working buffers of an import given up after MakeRangeFromView, and the
    // tables of earlier imports that the host kept past the next MakeRangeFromView.
    ReleaseImport(&importState);
    return 0;
}
