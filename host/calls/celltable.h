// Reads the cell table that GetViewEntry hands out (layout in corvane_tessik.h) into a
// Sheet, checking every size against the memory the table and its cells live in.
#ifndef HOST_CELLTABLE_H
#define HOST_CELLTABLE_H

#include <string>

#include "host/sheet.h"

namespace host {

// rows and columns are the counts MakeRangeFromView reported. On failure error says
// what was wrong and the sheet is left empty.
bool ReadCellTable(const void* table, unsigned rows, unsigned columns, Sheet* sheet, std::wstring* error);

}  // namespace host

#endif
