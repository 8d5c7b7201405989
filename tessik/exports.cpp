// Tessik's three exports and its entry point, which does nothing.
#include <windows.h>

#include "entryreader.h"
#include "importstate.h"
#include "rangeanalysis.h"
#include "tessik.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

extern "C" int WINAPI MakeRangeFromView(const char* server, const char* file, const char* view, DWORD* columns,
                                        DWORD* rows)
{
    return MakeRange(server, file, view, columns, rows);
}

extern "C" int WINAPI GetViewEntry(ViewCellTable** table)
{
    return BuildCellTable(table);
}

extern "C" int WINAPI TermTessik(void)
{
    // A host that gives up after MakeRangeFromView leaves its working buffers here.
    ReleaseWorkingBuffers();
    importState.analysed = 0;
    ReleaseCellTable();
    return 0;
}
