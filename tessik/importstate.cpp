// The module-wide import state and its reset and release steps.
#include "importstate.h"

#include <cstring>

#include "globalblock.h"

ViewImportState importState;

void ResetImportState()
{
    ViewImportState& s = importState;
    memset(s.databasePath, 0, sizeof s.databasePath);
    memset(s.hostViewName, 0, sizeof s.hostViewName);
    memset(s.lookupViewName, 0, sizeof s.lookupViewName);
    s.designColumnCount = 0;
    s.summaryColumnCount = 0;
    s.columnCount = 0;
    s.rowCount = 0;
    s.titles = nullptr;
    s.columnFlags = nullptr;
    s.savedValues = nullptr;
    s.savedOffsets = nullptr;
    s.storedCells = 0;
    s.cellTable = nullptr;
    s.cellSlots = 0;
    s.cellRows = 0;
    s.logHeaderWritten = 0;
    s.analysed = 0;
}

void ReleaseWorkingBuffers()
{
    ViewImportState& s = importState;
    if (s.titles) {
        for (WORD i = 0; i < s.designColumnCount; ++i)
            FreeBlock(s.titles[i]);
    }
    FreeAndClear(&s.titles);
    FreeAndClear(&s.columnFlags);
    FreeAndClear(&s.savedValues);
    s.savedOffsets = nullptr;  // lies in the savedValues block
    s.logHeaderWritten = 0;
}

void ReleaseCellTable()
{
    ViewImportState& s = importState;
    if (!s.cellTable)
        return;
    // Freed row by row, in the order the cells were made, which the heap frees fastest.
    char** slots = reinterpret_cast<char**>(s.cellTable + TESSIK_TABLE_HEADER_SIZE);
    DWORD rows = s.cellRows;
    DWORD columns = rows ? s.cellSlots / rows : 0;
    for (DWORD y = 0; y < rows; ++y) {
        for (DWORD x = 0; x < columns; ++x)
            FreeBlock(slots[x * rows + y]);
    }
    FreeAndClear(&s.cellTable);
    s.cellSlots = 0;
    s.cellRows = 0;
}
