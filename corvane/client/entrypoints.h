// The entry point table: the 21 functions of the client library that Corvane binds by
// name at run time. One table per process; it belongs to whichever desktop object
// loaded the library last.
#ifndef CORVANE_ENTRYPOINTS_H
#define CORVANE_ENTRYPOINTS_H

#include <windows.h>

#include "tambyapi.h"

// The names in binding order. Each is bound with GetProcAddress under this name and
// has the pointer type NAMEProc of tambyapi.h.
#define TAMBY_ENTRY_POINTS(X) \
    X(TambyInit)              \
    X(TambyTerm)              \
    X(TBXDbOpen)              \
    X(TBXDbClose)             \
    X(TBXDbGetSpecialNoteID)  \
    X(TBXDbReadObject)        \
    X(OSMemAlloc)             \
    X(OSMemRealloc)           \
    X(OSMemFree)              \
    X(OSLockObject)           \
    X(OSUnlockObject)         \
    X(OSPathNetConstruct)     \
    X(OSGetEnvironmentString) \
    X(OSGetDataDirectory)     \
    X(NSGetServerList)        \
    X(DNAbbreviate)           \
    X(TBXSearch)              \
    X(TBXGetSummaryValue)     \
    X(OSLoadString)           \
    X(OSTranslate)            \
    X(OSPathNetParse)

struct EntryPointTable {
#define TAMBY_ENTRY_POINT_SLOT(name) name##Proc name;
    TAMBY_ENTRY_POINTS(TAMBY_ENTRY_POINT_SLOT)
#undef TAMBY_ENTRY_POINT_SLOT
};

extern EntryPointTable tambyEntryPoints;

// Binds every name in order into table; false at the first name the library lacks.
bool BindEntryPoints(HMODULE library, EntryPointTable* table);

#endif
