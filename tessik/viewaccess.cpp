// Finding a view and reading its index.
#include "viewaccess.h"

#include <cstring>

// Looks up a view's note and reads its index in steps, with the caller's position carrying the
// place from one read to the next.
bool FindView(DBHANDLE db, const char* name, NOTEID* view)
{
    if (TBXFindDesign(db, name, TAMBY_NOTE_CLASS_VIEW, view) == TAMBY_OK)
        return true;
    // Any failure of the name lookup, whatever its status, leads to the alias lookup.
    return TBXFindDesignAlias(db, name, TAMBY_NOTE_CLASS_VIEW, view) == TAMBY_OK;
}

void StartPosition(TAMBY_POSITION* position)
{
    memset(position, 0, sizeof *position);
}

STATUS ReadNextEntries(INDEXHANDLE index, TAMBY_POSITION* position, DWORD readMask,
                       ClientMemory* buffer, DWORD* returned, WORD* signal)
{
    *returned = 0;
    *signal = 0;
    // Both outputs are zeroed beforehand, so they are defined whatever the status.
    return TBXIndexReadEntries(index, position, TAMBY_NAVIGATE_NEXT, 1, TAMBY_NAVIGATE_NEXT,
                               TAMBY_RETURN_ALL, readMask, buffer->Receive(), returned, signal);
}
