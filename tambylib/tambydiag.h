/*
 * What the replacement client library TAMBYLIB.dll offers tests beyond the client
 * interface (corvane/client/tambyapi.h): what it holds and what it refused as misuse,
 * a reset of its counters, the size of a block, and the status of an injected fault;
 * and the design names of a database, which sheethost's views command lists. Corvane
 * and Tessik never use it; tests, benchmarks and sheethost bind these exports by name.
 *
 * Fault injection is set in tamby.ini [Tamby] FailCall=N, FailAlloc=N, FailStatus=S,
 * read at every TambyInit that starts the run time. The layout of the library's memory
 * is chosen by the environment variable TAMBY_LAYOUT (1 or 2) when the first block is
 * placed.
 */
#ifndef TAMBYLIB_TAMBYDIAG_H
#define TAMBYLIB_TAMBYDIAG_H

#include "corvane/client/tambyapi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The status of an injected fault unless FailStatus sets another. */
#define TAMBY_ERR_INJECTED          0x020F

#define TAMBY_ORD_TambyDiagnostics  3100
#define TAMBY_ORD_TambyDiagReset    3101
#define TAMBY_ORD_TambyBlockSize    3102
#define TAMBY_ORD_TambyDesignName   3103

#pragma pack(push, 1)
/* What is open or held right now, and what was counted since load or TambyDiagReset
 * (TambyDiagnostics). The last nine count the calls refused as misuse, by kind.
 * Fields are only ever added at the end: a caller built against an older, shorter
 * record (the first one ended after faults, TAMBY_DIAGNOSTICS_FIRST_SIZE bytes) sets
 * size to its own record's size and gets the fields that fit in it. */
typedef struct {
    DWORD size;            /* the caller's record size, at least TAMBY_DIAGNOSTICS_FIRST_SIZE */
    DWORD initCount;       /* TambyInit minus TambyTerm */
    DWORD databases;
    DWORD notes;
    DWORD indexes;
    DWORD memoryBlocks;    /* blocks handed out and not freed (note values excluded) */
    DWORD locks;           /* sum of the lock counts of all blocks */
    DWORD calls;           /* exported calls */
    DWORD allocations;
    DWORD faults;          /* injected faults that fired */
    DWORD fileBytes;       /* bytes read from database files */
    DWORD badHandles;      /* an unknown or stale handle, of any kind */
    DWORD doubleFrees;     /* OSMemFree of a block already freed */
    DWORD unlockedUnlocks; /* OSUnlockObject of a block that is not locked */
    DWORD lockedReleases;  /* free or realloc of a locked block, close of a note whose value is locked */
    DWORD damaged;         /* a block's guard bytes, or freed memory, found written */
    DWORD outsideRunTime;  /* a call before TambyInit or after TambyTerm */
    DWORD unboundedLists;  /* TBXListSize or TBXListItem on a list that lies in no locked
                              block nor readable memory of the caller's, or with a
                              second argument it does not know */
    DWORD unreadablePointers; /* a pointer the library reads (an input text, a time, a
                                 position) that lies in no locked block nor readable
                                 memory of the caller's for the bytes the call reads */
    DWORD unwritablePointers; /* a pointer the library writes (an out buffer, handle,
                                 id or length) that lies in no locked block nor
                                 writable memory of the caller's for the bytes written */
} TAMBY_DIAGNOSTICS;
#pragma pack(pop)

#define TAMBY_DIAGNOSTICS_FIRST_SIZE 40

/* What is open or held and what was refused, into a record of out->size bytes (at
 * least TAMBY_DIAGNOSTICS_FIRST_SIZE; fields past it are left as they are); and a
 * reset of the counters. A look also checks every freed room's poison, so that damage
 * done to freed memory (a write past a block into a freed neighbour, a write after a
 * free) is counted by the first look after it, not when a later caller's block gets
 * the room. */
STATUS WINAPI TambyDiagnostics(TAMBY_DIAGNOSTICS* out);
void   WINAPI TambyDiagReset(void);
/* The size of a block, for tests that check what the library hands out in it. */
STATUS WINAPI TambyBlockSize(MEMHANDLE memory, DWORD* size);

/* Kinds of a design name (as stored in the file). */
#define TAMBY_DESIGN_NAME  1
#define TAMBY_DESIGN_ALIAS 2
/* Entry index of a database's design names, in the file's order: its note id, its kind
 * and its bytes in the client's character set (not terminated) into out of size bytes;
 * length gets the name's length. TAMBY_ERR_NOT_FOUND past the last entry,
 * TAMBY_ERR_RANGE (with length set) when out is too small. */
STATUS WINAPI TambyDesignName(DBHANDLE db, DWORD index, NOTEID* id, WORD* kind, char* out, WORD size,
                              WORD* length);

#ifdef __cplusplus
}
#endif

#endif /* TAMBYLIB_TAMBYDIAG_H */
