// The ViewCellTable being built: its allocation and StoreCell, which places each cell
// by the running count of stored cells.
#ifndef TESSIK_CELLSTORE_H
#define TESSIK_CELLSTORE_H

#include <windows.h>

#include "importstate.h"

// The zero-filled table of rows x columns slots, made the current table; false when
// memory is exhausted.
bool MakeCellTable(DWORD rows, DWORD columns, CurrentTable* cells);

// Stores a copy of text (null: nothing, success), length bytes before its NUL as its
// maker counted them, in the next slot of the state's table, row by row; long cells
// are cut and logged. False when the table is full or memory is exhausted.
bool StoreCell(ViewImportState* state, const char* text, DWORD length);

#endif
