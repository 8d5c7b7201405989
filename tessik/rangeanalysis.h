// The body of MakeRangeFromView: open the view, analyse its design, make the title
// cells, count the entries and check the range against the limits.
#ifndef TESSIK_RANGEANALYSIS_H
#define TESSIK_RANGEANALYSIS_H

#include <windows.h>

int MakeRange(const char* server, const char* file, const char* view, DWORD* columns, DWORD* rows);

#endif
