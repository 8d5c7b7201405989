// The body of GetViewEntry: the cell table, its title row, and every entry of the
// view read through its index and converted into cells.
#ifndef TESSIK_ENTRYREADER_H
#define TESSIK_ENTRYREADER_H

#include "importstate.h"
#include "tessik.h"

// Builds the table for the names and columns that MakeRange left in state, makes it the
// state's current table and hands it out through table; releases the working buffers.
int BuildCellTable(ViewImportState* state, ViewCellTable** table);

#endif
