// ViewImportState: the state of an import, from MakeRangeFromView through GetViewEntry
// to TermTessik, in the parts that the steps read and write, and the operations that
// clear and release it. The exports own the one instance and hand it, or the part a
// step needs, down to each step.
#ifndef TESSIK_IMPORTSTATE_H
#define TESSIK_IMPORTSTATE_H

#include <windows.h>

#include "tessik_limits.h"

// The names MakeRangeFromView records for GetViewEntry and the long-cell log.
struct ViewNames {
    char databasePath[TESSIK_NAME_SIZE];    // in the client's character set
    char hostViewName[TESSIK_NAME_SIZE];    // as the host gave it
    char lookupViewName[TESSIK_NAME_SIZE];  // client character set, trailing blanks removed
};

// What the view's design gives: the counts, and the titles and column flags, which are
// working buffers.
struct ViewColumns {
    WORD designColumnCount;
    DWORD summaryColumnCount;
    DWORD columnCount;
    char** titles;       // designColumnCount entries, null but for output columns
    DWORD* columnFlags;  // summaryColumnCount used: output or passed over
};

// The copy of the latest top-level summary value table, and a NUL: a working buffer.
struct SavedValues {
    BYTE* values;
    DWORD size;  // bytes of that table
    DWORD room;  // bytes of the block that holds it
};

// The ViewCellTable being built or handed out.
struct CurrentTable {
    BYTE* table;
    DWORD slots;      // its slot count, kept here: the host may write the header
    DWORD rows;       // slots are column-major, cells were made row by row
    DWORD stored;     // cells stored so far in this import
    DWORD handedOut;  // 1 once GetViewEntry handed it to the host
};

// A table handed to the host by an earlier import, kept until TermTessik.
struct EarlierTable {
    BYTE* table;
    DWORD slots;
    DWORD rows;
};

struct EarlierTables {
    EarlierTable* tables;
    DWORD count;
    DWORD room;
};

struct LongCellLog {
    DWORD warningDue;  // the warning box, naming path, is to be shown
    char path[TESSIK_LOG_PATH_SIZE];  // the file the warning names
    DWORD wrote;  // this import has written to the file at path ...
    DWORD end;    // ... which then ended here
    DWORD waited;  // milliseconds this import waited for other writers
};

struct ViewImportState {
    ViewNames names;
    ViewColumns columns;
    DWORD rowCount;  // entries + 1 title row
    SavedValues saved;
    CurrentTable cells;
    EarlierTables earlier;  // not touched by ResetImportState
    LongCellLog log;
    DWORD analysed;  // 1 from a successful MakeRangeFromView until GetViewEntry
};

// Clears the texts, counts and flags and nulls every pointer; the log path and the
// earlier tables stay.
void ResetImportState(ViewImportState* state);
// Frees the title cells, the title array, the column flags and the saved values.
void ReleaseWorkingBuffers(ViewImportState* state);
// Frees every cell of the current table, then the table.
void ReleaseCellTable(CurrentTable* cells);
// Before a new import: a table the host was handed stays valid and untouched among the
// earlier tables; one it never got is freed. False, with the table left where it is,
// when the list of earlier tables cannot grow.
bool SetAsideCellTable(CurrentTable* cells, EarlierTables* earlier);
// TermTessik: the working buffers, the table and every earlier table.
void ReleaseImport(ViewImportState* state);

#endif
