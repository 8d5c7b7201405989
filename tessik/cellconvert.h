// Cell texts made from the client's values: titles, numbers, times, texts and text
// lists, and the cells of one entry (ConvertEntryValues).
#ifndef TESSIK_CELLCONVERT_H
#define TESSIK_CELLCONVERT_H

#include <windows.h>

#include "common/bytereader.h"
#include "importstate.h"
#include "tessik_limits.h"

// Where one cell text is made; at least TESSIK_CELL_BUFFER_SIZE bytes.
struct CellBuffer {
    char* text;
    DWORD size;
};

extern const char defaultCell[TESSIK_DEFAULT_CELL_SIZE];

// "'" and the text in the client's character set translated to ANSI; out holds at
// least size + 2 bytes. Gives the cell's length.
DWORD MakeTextCell(const BYTE* text, WORD size, char* out);

// The cells of one entry's summary value table, stored with StoreCell in the state's
// table. Takes the table from entries; false on a table that does not fit or a value
// that cannot be converted. A top-level entry's table is saved, in the state's saved
// values, for the indented entries after it.
bool ConvertEntryValues(ViewImportState* state, ByteReader* entries, bool topLevel, CellBuffer* buffer);

#endif
