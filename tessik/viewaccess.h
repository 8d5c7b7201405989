// Steps that both passes over a view share: finding the view's note and reading its
// index in batches.
#ifndef TESSIK_VIEWACCESS_H
#define TESSIK_VIEWACCESS_H

#include "clientguard.h"

// Find-design by name, then the second find-design; false when neither finds it.
bool FindView(DBHANDLE db, const char* name, NOTEID* view);

// Level 0, first position 0: before the first read.
void StartPosition(TAMBY_POSITION* position);

// One read of as many entries as the client gives after position, in navigation order.
STATUS ReadNextEntries(INDEXHANDLE index, TAMBY_POSITION* position, DWORD readMask,
                       ClientMemory* buffer, DWORD* returned, WORD* signal);

#endif
