// The ViewCellTable being built: its allocation and StoreCell, which places each cell
// by the running count of stored cells.
#ifndef TESSIK_CELLSTORE_H
#define TESSIK_CELLSTORE_H

#include <windows.h>

// The zero-filled table for the state's rows and columns, held in the state; false
// when memory is exhausted.
bool MakeCellTable();

// Stores a copy of text (null: nothing, success) in the next slot, row by row; long
// cells are cut and logged. False when the table is full or memory is exhausted.
bool StoreCell(const char* text);
// The same for a text of length bytes before its NUL, as its maker counted them.
bool StoreCell(const char* text, DWORD length);

#endif
