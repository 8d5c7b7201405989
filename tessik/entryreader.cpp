// GetViewEntry's steps. An entry in a read buffer: 4 bytes not used, WORD indent
// level, then its summary value table, whose total length leads to the next entry.
#include "entryreader.h"

#include <cstring>

#include "cellconvert.h"
#include "cellstore.h"
#include "clientguard.h"
#include "common/readableextent.h"
#include "globalblock.h"
#include "longcell.h"
#include "viewaccess.h"

// An entry buffer holds 4 bytes not used, the WORD indent level, then the summary
// value table.
#define TESSIK_ENTRY_OFFSET_INDENT 4

namespace {

// Row 1: the titles of the output columns, in design order.
bool StoreTitleRow(ViewImportState* state)
{
    const ViewColumns& columns = state->columns;
    for (WORD i = 0; i < columns.designColumnCount; ++i) {
        const char* title = columns.titles ? columns.titles[i] : nullptr;
        if (!StoreCell(state, title, title ? strlen(title) : 0))
            return false;
    }
    return true;
}

// The cells of the returned entries of one read buffer. The client reports how many
// entries it holds, not its size: the entries are read within its readable memory.
bool ConvertEntries(ViewImportState* state, ClientMemory* buffer, DWORD returned, CellBuffer* cells)
{
    const void* bytes = buffer->Lock();
    if (!bytes)
        return false;
    ByteReader entries(bytes, ReadableExtent(bytes));
    for (DWORD i = 0; i < returned; ++i) {
        WORD level;
        if (!entries.Skip(TESSIK_ENTRY_OFFSET_INDENT) || !entries.ReadWord(&level) ||
            !ConvertEntryValues(state, &entries, level == 0, cells))
            return false;
    }
    return true;
}

// Every entry of the view named in the state, through its index, into the state's table.
int ReadEntries(ViewImportState* state)
{
    const ViewNames& names = state->names;
    BlockGuard scratch(AllocateBlock(TESSIK_CELL_BUFFER_SIZE));
    if (!scratch.Get())
        return TESSIK_FAILED;
    CellBuffer cells = {static_cast<char*>(scratch.Get()), TESSIK_CELL_BUFFER_SIZE};

    ClientSession client;
    if (!client.Start())
        return TESSIK_FAILED;
    OpenDatabase db;
    if (db.Open(names.databasePath) != TAMBY_OK)
        return TESSIK_CANNOT_OPEN;
    NOTEID id;
    if (!FindView(db.Get(), names.lookupViewName, &id))
        return TESSIK_NO_VIEW;
    OpenIndex index;
    if (index.Open(db.Get(), id) != TAMBY_OK)
        return TESSIK_FAILED;
    TAMBY_POSITION position;
    StartPosition(&position);
    TBXIndexUpdate(index.Get());
    for (;;) {
        ClientMemory buffer;
        DWORD returned;
        WORD signal;
        if (ReadNextEntries(index.Get(), &position, TESSIK_ENTRY_READ_MASK, &buffer, &returned, &signal) != TAMBY_OK ||
            !buffer.Get())
            return TESSIK_FAILED;
        if (!ConvertEntries(state, &buffer, returned, &cells))
            return TESSIK_FAILED;
        buffer.Free();
        if (!(signal & TAMBY_SIGNAL_MORE))
            break;
    }
    return TESSIK_OK;
}

}  // namespace

int BuildCellTable(ViewImportState* state, ViewCellTable** table)
{
    // Only once after each MakeRangeFromView that returned 0: anything else would
    // work on buffers already released.
    if (!table || !state->analysed)
        return TESSIK_FAILED;
    state->analysed = 0;
    int result = TESSIK_OK;
    if (!MakeCellTable(state->rowCount, state->columns.columnCount, &state->cells) || !StoreTitleRow(state))
        result = TESSIK_FAILED;
    if (result == TESSIK_OK)
        result = ReadEntries(state);  // the client is terminated when it returns
    if (result == TESSIK_OK && state->log.warningDue)
        ShowLongCellWarning(state->log);
    ReleaseWorkingBuffers(state);
    if (result == TESSIK_OK)
        *table = reinterpret_cast<ViewCellTable*>(state->cells.table);
    return result;
}
