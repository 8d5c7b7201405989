// The body of GetViewEntry: the cell table, its title row, and every entry of the
// view read through its index and converted into cells.
#ifndef TESSIK_ENTRYREADER_H
#define TESSIK_ENTRYREADER_H

#include "tessik.h"

int BuildCellTable(ViewCellTable** table);

#endif
