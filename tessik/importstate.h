// ViewImportState: the one module-wide state of an import, from MakeRangeFromView
// through GetViewEntry to TermTessik, and the operations that clear and release it.
#ifndef TESSIK_IMPORTSTATE_H
#define TESSIK_IMPORTSTATE_H

#include <windows.h>

#include "tessik_limits.h"

// A table handed to the host by an earlier import, kept until TermTessik.
struct EarlierTable {
    BYTE* table;
    DWORD slots;
    DWORD rows;
};

struct ViewImportState {
    char databasePath[TESSIK_NAME_SIZE];    // in the client's character set
    char hostViewName[TESSIK_NAME_SIZE];    // as the host gave it
    char lookupViewName[TESSIK_NAME_SIZE];  // client character set, trailing blanks removed
    WORD designColumnCount;
    DWORD summaryColumnCount;
    DWORD columnCount;
    DWORD rowCount;                         // entries + 1 title row
    char** titles;                          // designColumnCount entries, null but for output columns
    DWORD* columnFlags;                     // summaryColumnCount used: output or passed over
    BYTE* savedValues;                      // copy of the latest top-level summary value table, and a NUL
    DWORD savedSize;                        // bytes of that table
    DWORD savedRoom;                        // bytes of the block that holds it
    DWORD storedCells;
    BYTE* cellTable;                        // the ViewCellTable being built or handed out
    DWORD cellSlots;                        // its slot count, kept here: the host may write the header
    DWORD cellRows;                         // its rows: slots are column-major, cells were made row by row
    DWORD cellTableHandedOut;               // 1 once GetViewEntry handed it to the host
    EarlierTable* earlierTables;            // not touched by ResetImportState
    DWORD earlierTableCount;
    DWORD earlierTableRoom;
    DWORD logHeaderWritten;
    char logPath[TESSIK_LOG_PATH_SIZE];
    DWORD analysed;                         // 1 from a successful MakeRangeFromView until GetViewEntry
};

extern ViewImportState importState;

// Clears the texts, counts and flags and nulls every pointer; the log path stays.
void ResetImportState();
// Frees the title cells, the title array, the column flags and the saved values.
void ReleaseWorkingBuffers();
// Frees every cell of the table, then the table.
void ReleaseCellTable();
// Before a new import: a table the host was handed stays valid and untouched among the
// earlier tables; one it never got is freed. False, with the table left where it is,
// when the list of earlier tables cannot grow.
bool SetAsideCellTable();
// TermTessik: the working buffers, the table and every earlier table.
void ReleaseImport();
// The import of a thread that ended without TermTessik: what was handed to the host
// stays allocated (another thread may read it), the rest is freed, the state is idle.
void AbandonImport();

#endif
