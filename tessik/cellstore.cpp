// Placing cells: the running count n gives row ceil(n / columns) and column
// ((n - 1) mod columns) + 1; the slot is column-major.
#include "cellstore.h"

#include <cstring>

#include "globalblock.h"
#include "longcell.h"
#include "tessik.h"

bool MakeCellTable(DWORD rows, DWORD columns, CurrentTable* cells)
{
    ULONGLONG slots = static_cast<ULONGLONG>(rows) * columns;
    ULONGLONG bytes = TESSIK_TABLE_HEADER_SIZE + slots * TESSIK_TABLE_SLOT_SIZE;
    if (bytes > 0x7FFFFFFF)
        return false;
    BYTE* table = static_cast<BYTE*>(AllocateBlock(static_cast<DWORD>(bytes)));
    if (!table)
        return false;
    WORD headerSize = TESSIK_TABLE_HEADER_SIZE;
    DWORD slotCount = static_cast<DWORD>(slots);
    memcpy(table + TESSIK_TABLE_OFFSET_HEADER, &headerSize, sizeof headerSize);
    memcpy(table + TESSIK_TABLE_OFFSET_SLOTS, &slotCount, sizeof slotCount);
    cells->table = table;
    cells->slots = slotCount;
    cells->rows = rows;
    return true;
}

bool StoreCell(ViewImportState* state, const char* text, DWORD length)
{
    if (!text)
        return true;
    CurrentTable& cells = state->cells;
    const DWORD columns = state->columns.columnCount;
    const DWORD rows = state->rowCount;
    if (!cells.table || columns == 0)
        return false;
    DWORD n = ++cells.stored;
    DWORD y = (n - 1) / columns + 1;
    DWORD x = (n - 1) % columns + 1;
    if (y > rows)
        return false;
    DWORD kept = length;
    if (length > TESSIK_CELL_MAX) {
        LogLongCell(state->names, &state->log, text, length, y, x);
        kept = LongCellKeptLength(text, length);
    }
    char* cell = CopyCell(text, kept);
    if (!cell)
        return false;
    char** slots = reinterpret_cast<char**>(cells.table + TESSIK_TABLE_HEADER_SIZE);
    slots[(x - 1) * rows + (y - 1)] = cell;
    return true;
}
