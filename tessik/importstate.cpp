// The module-wide import state and its reset and release steps.
#include "importstate.h"

#include <cstring>

#include "globalblock.h"

ViewImportState importState;

namespace {

// Freed row by row, in the order the cells were made, which the heap frees fastest.
void FreeTable(BYTE* table, DWORD slotCount, DWORD rows)
{
    if (!table)
        return;
    char** slots = reinterpret_cast<char**>(table + TESSIK_TABLE_HEADER_SIZE);
    DWORD columns = rows ? slotCount / rows : 0;
    for (DWORD y = 0; y < rows; ++y) {
        for (DWORD x = 0; x < columns; ++x)
            FreeBlock(slots[x * rows + y]);
    }
    FreeBlock(table);
}

// The state no longer names a current table.
void ForgetCellTable()
{
    ViewImportState& s = importState;
    s.cellTable = nullptr;
    s.cellSlots = 0;
    s.cellRows = 0;
    s.cellTableHandedOut = 0;
}

// Doubles the room of the list of earlier tables; false when it cannot.
bool GrowEarlierTables()
{
    ViewImportState& s = importState;
    DWORD room = s.earlierTableRoom ? s.earlierTableRoom * 2 : TESSIK_EARLIER_TABLES_FIRST;
    if (room < s.earlierTableRoom || room > MAXDWORD / sizeof(EarlierTable))
        return false;
    auto* grown = static_cast<EarlierTable*>(AllocateBlock(room * sizeof(EarlierTable)));
    if (!grown)
        return false;
    for (DWORD i = 0; i < s.earlierTableCount; ++i)
        grown[i] = s.earlierTables[i];
    FreeBlock(s.earlierTables);
    s.earlierTables = grown;
    s.earlierTableRoom = room;
    return true;
}

// The working buffers, the current table and every earlier table; of the tables the
// host was handed, only the pointers go when they are kept.
void EndImport(bool keepHandedOut)
{
    ViewImportState& s = importState;
    ReleaseWorkingBuffers();
    s.analysed = 0;
    if (keepHandedOut && s.cellTableHandedOut)
        ForgetCellTable();
    else
        ReleaseCellTable();
    for (DWORD i = 0; i < s.earlierTableCount && !keepHandedOut; ++i) {
        const EarlierTable& earlier = s.earlierTables[i];
        FreeTable(earlier.table, earlier.slots, earlier.rows);
    }
    s.earlierTableCount = 0;
    s.earlierTableRoom = 0;
    FreeAndClear(&s.earlierTables);
}

}  // namespace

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
    s.savedSize = 0;
    s.savedRoom = 0;
    s.storedCells = 0;
    ForgetCellTable();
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
    s.savedSize = 0;
    s.savedRoom = 0;
    s.logHeaderWritten = 0;
}

void ReleaseCellTable()
{
    ViewImportState& s = importState;
    FreeTable(s.cellTable, s.cellSlots, s.cellRows);
    ForgetCellTable();
}

bool SetAsideCellTable()
{
    ViewImportState& s = importState;
    if (!s.cellTable)
        return true;
    if (!s.cellTableHandedOut) {
        ReleaseCellTable();
        return true;
    }
    if (s.earlierTableCount == s.earlierTableRoom && !GrowEarlierTables())
        return false;
    s.earlierTables[s.earlierTableCount++] = {s.cellTable, s.cellSlots, s.cellRows};
    ForgetCellTable();
    return true;
}

void ReleaseImport()
{
    EndImport(false);
}

void AbandonImport()
{
    EndImport(true);
}
