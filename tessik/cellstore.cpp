// Placing cells: the running count n gives row ceil(n / columns) and column
// ((n - 1) mod columns) + 1; the slot is column-major.
#include "cellstore.h"

#include <cstddef>
#include <cstring>

#include "cellconvert.h"
#include "globalblock.h"
#include "importstate.h"
#include "longcell.h"
#include "tessik.h"

static_assert(offsetof(ViewCellTable, slots) == TESSIK_TABLE_HEADER_SIZE, "slot array follows the header");
static_assert(sizeof(char*) == TESSIK_TABLE_SLOT_SIZE, "32-bit slots");

bool MakeCellTable()
{
    ViewImportState& s = importState;
    ULONGLONG slots = static_cast<ULONGLONG>(s.rowCount) * s.columnCount;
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
    s.cellTable = table;
    s.cellSlots = slotCount;
    s.cellRows = s.rowCount;
    return true;
}

bool StoreCell(const char* text)
{
    return !text || StoreCell(text, strlen(text));
}

bool StoreCell(const char* text, DWORD length)
{
    if (!text)
        return true;
    ViewImportState& s = importState;
    if (!s.cellTable || s.columnCount == 0)
        return false;
    DWORD n = ++s.storedCells;
    DWORD y = (n - 1) / s.columnCount + 1;
    DWORD x = (n - 1) % s.columnCount + 1;
    if (y > s.rowCount)
        return false;
    DWORD kept = length;
    if (length > TESSIK_CELL_MAX) {
        LogLongCell(text, length, y, x);
        kept = LongCellKeptLength(text, length);
    }
    char* cell = CopyCell(text, kept);
    if (!cell)
        return false;
    char** slots = reinterpret_cast<char**>(s.cellTable + TESSIK_TABLE_HEADER_SIZE);
    slots[(x - 1) * s.rowCount + (y - 1)] = cell;
    return true;
}
