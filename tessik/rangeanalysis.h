// The body of MakeRangeFromView: open the view, analyse its design, make the title
// cells, count the entries and check the range against the limits.
#ifndef TESSIK_RANGEANALYSIS_H
#define TESSIK_RANGEANALYSIS_H

#include <windows.h>

#include "importstate.h"

// Sets the earlier import aside and analyses the view into state: its names, its
// columns and its row count; on success the state is analysed and the counts written.
int MakeRange(ViewImportState* state, const char* server, const char* file, const char* view, DWORD* columns,
              DWORD* rows);

#endif
