// Resetting and releasing the import state.
#include "importstate.h"

#include <cstring>

#include "globalblock.h"
#include "longcell.h"

namespace {

// Freed row by row, in the order the cells were made, which the heap frees fastest.
void FreeTable(BYTE* table, DWORD slotCount, DWORD rows)
{
    if (!table)
        return;
    char** slots = reinterpret_cast<char**>(table + TESSIK_TABLE_HEADER_SIZE);
    // Slots run column after column: 12 slots with 3 rows give 4 columns, and column 2, row 1
    // (from 0) is slot 2 * 3 + 1 = 7. Zero rows skip the division and free no cells.
    DWORD columns = rows ? slotCount / rows : 0;
    for (DWORD y = 0; y < rows; ++y) {
        for (DWORD x = 0; x < columns; ++x)
            FreeBlock(slots[x * rows + y]);
    }
    FreeBlock(table);
}

// The state no longer names a current table.
void ForgetCellTable(CurrentTable* cells)
{
    cells->table = nullptr;
    cells->slots = 0;
    cells->rows = 0;
    cells->handedOut = 0;
}

// Doubles the room of the list of earlier tables; false when it cannot.
bool GrowEarlierTables(EarlierTables* earlier)
{
    DWORD room = earlier->room ? earlier->room * 2 : TESSIK_EARLIER_TABLES_FIRST;
    if (room < earlier->room || room > MAXDWORD / sizeof(EarlierTable))
        return false;
    auto* grown = static_cast<EarlierTable*>(AllocateBlock(room * sizeof(EarlierTable)));
    if (!grown)
        return false;
    for (DWORD i = 0; i < earlier->count; ++i)
        grown[i] = earlier->tables[i];
    FreeBlock(earlier->tables);
    earlier->tables = grown;
    earlier->room = room;
    return true;
}

}  // namespace

void ResetImportState(ViewImportState* state)
{
    memset(&state->names, 0, sizeof state->names);
    memset(&state->columns, 0, sizeof state->columns);
    state->rowCount = 0;
    memset(&state->saved, 0, sizeof state->saved);
    state->cells.stored = 0;
    ForgetCellTable(&state->cells);
    ForgetLongCellLog(&state->log);
    state->analysed = 0;
}

void ReleaseWorkingBuffers(ViewImportState* state)
{
    ViewColumns& columns = state->columns;
    if (columns.titles) {
        for (WORD i = 0; i < columns.designColumnCount; ++i)
            FreeBlock(columns.titles[i]);
    }
    FreeAndClear(&columns.titles);
    FreeAndClear(&columns.columnFlags);
    FreeAndClear(&state->saved.values);
    state->saved.size = 0;
    state->saved.room = 0;
    ForgetLongCellLog(&state->log);
}

void ReleaseCellTable(CurrentTable* cells)
{
    FreeTable(cells->table, cells->slots, cells->rows);
    ForgetCellTable(cells);
}

bool SetAsideCellTable(CurrentTable* cells, EarlierTables* earlier)
{
    if (!cells->table)
        return true;
    if (!cells->handedOut) {
        ReleaseCellTable(cells);
        return true;
    }
    if (earlier->count == earlier->room && !GrowEarlierTables(earlier))
        return false;
    earlier->tables[earlier->count++] = {cells->table, cells->slots, cells->rows};
    ForgetCellTable(cells);
    return true;
}

void ReleaseImport(ViewImportState* state)
{
    ReleaseWorkingBuffers(state);
    state->analysed = 0;
    ReleaseCellTable(&state->cells);
    EarlierTables& earlier = state->earlier;
    for (DWORD i = 0; i < earlier.count; ++i) {
        const EarlierTable& table = earlier.tables[i];
        FreeTable(table.table, table.slots, table.rows);
    }
    earlier.count = 0;
    earlier.room = 0;
    FreeAndClear(&earlier.tables);
}
