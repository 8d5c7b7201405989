/*
 * Interface of the client library TAMBYLIB: types, statuses, ordinals, the data layouts
 * that callers read in the library's buffers, and the prototypes of every export.
 * Shared by TAMBYLIB itself, by Tessik (which links it by ordinal) and by Corvane
 * (which binds 21 of the names at run time through the *Proc pointer types). What our
 * replacement TAMBYLIB adds for tests is in tambylib/tambydiag.h.
 *
 * Conventions
 *  - Every export is WINAPI (stdcall) and exported undecorated.
 *  - A STATUS is 16-bit, 0 = success; TAMBY_ERR_FILE_NOT_FOUND (259) is the one status
 *    that callers tell apart.
 *  - Handles are 32-bit, 0 = none.
 *  - Memory comes as a handle: OSLockObject gives a pointer to the block's bytes,
 *    OSUnlockObject and OSMemFree release it. Nothing else about the library's memory
 *    is promised: callers learn sizes only from the calls that report them (and from
 *    what the platform says of the memory a pointer lies in).
 *  - The client's character set is UTF-8. Texts that come from the library (settings,
 *    the data directory, stored texts) are UTF-8; OSTranslate mode 0 turns ANSI (the
 *    system code page) into UTF-8, mode 1 UTF-8 into ANSI.
 *  - Settings come from the file named by the environment variable TAMBY_INI when it
 *    is set (tests), else from tamby.ini beside TAMBYLIB.dll; see docs/architecture.md.
 *  - Composed network paths are "server::file"; a path without "::" is local. ':'
 *    is neither a CP932 trail byte nor part of a UTF-8 sequence, so the split is safe
 *    in both character sets.
 */
#ifndef TAMBYAPI_H
#define TAMBYAPI_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef WORD STATUS;
typedef DWORD DBHANDLE;
typedef DWORD NOTEHANDLE;
typedef DWORD NOTEID;
typedef DWORD MEMHANDLE;
typedef DWORD INDEXHANDLE;

/* ---- statuses ---------------------------------------------------------------- */
#define TAMBY_OK                    0
#define TAMBY_ERR_FILE_NOT_FOUND    259   /* 0x0103 */
#define TAMBY_ERR_NOT_INITIALIZED   0x0201
#define TAMBY_ERR_BAD_PARAM         0x0202
#define TAMBY_ERR_BAD_HANDLE        0x0203
#define TAMBY_ERR_NO_MEMORY         0x0204
#define TAMBY_ERR_CORRUPT           0x0205 /* database file damaged or not ours */
#define TAMBY_ERR_NOT_FOUND         0x0206 /* design, item, special object, list item */
#define TAMBY_ERR_RANGE             0x0207 /* offset/length beyond an object or block */
#define TAMBY_ERR_LOCKED            0x0208 /* free of a locked block */
#define TAMBY_ERR_NOT_LOCKED        0x0209 /* unlock of a block with lock count 0 */
#define TAMBY_ERR_UNKNOWN_SERVER    0x020A /* server not listed in [Servers] */
#define TAMBY_ERR_PATH_TOO_LONG     0x020B
#define TAMBY_ERR_BUFFER_TOO_SMALL  0x020C
#define TAMBY_ERR_NOT_SUPPORTED     0x020D
#define TAMBY_ERR_FILE_IO           0x020E
/* 0x020F: the injected-fault status of the replacement library (tambylib/tambydiag.h) */
#define TAMBY_ERR_DAMAGED           0x0210 /* a block's guard bytes were overwritten */

/* ---- limits -------------------------------------------------------------------- */
/* Output buffers of OSPathNetConstruct and of each part of OSPathNetParse hold
 * TAMBY_MAXPATH bytes, terminator included; longer results fail with
 * TAMBY_ERR_PATH_TOO_LONG and leave the buffer holding an empty text. */
#define TAMBY_MAXPATH               100
#define TAMBY_NET_SEPARATOR         "::"
/* OSGetEnvironmentString and OSGetDataDirectory buffers. */
#define TAMBY_MAXENV                260
/* OSMemAlloc block size limit. */
#define TAMBY_MAXALLOC              0x01000000UL

/* ---- ordinals ------------------------------------------------------------------ */
/* The 24 functions that Tessik imports by ordinal, in the interface's order: name and
 * ordinal. TAMBYLIB.def exports each under that ordinal; TAMBY_ORD_<name> names it. */
#define TAMBY_TESSIK_IMPORTS(X)     \
    X(TambyInit, 11)                \
    X(TambyTerm, 13)                \
    X(OSPathNetConstruct, 938)      \
    X(OSTranslate, 391)             \
    X(TBXDbOpen, 2005)              \
    X(TBXDbClose, 2001)             \
    X(OSMemFree, 143)               \
    X(OSLockObject, 182)            \
    X(OSUnlockObject, 183)          \
    X(TBXFindDesign, 2856)          \
    X(TBXFindDesignAlias, 2878)     \
    X(TBXNoteOpen, 2011)            \
    X(TBXNoteClose, 2008)           \
    X(TBXNoteFindItem, 2062)        \
    X(TBXReadStructure, 435)        \
    X(TBXStructureSize, 439)        \
    X(TBXFormulaText, 2045)         \
    X(TBXIndexOpen, 2801)           \
    X(TBXIndexUpdate, 2806)         \
    X(TBXIndexClose, 2802)          \
    X(TBXIndexReadEntries, 2848)    \
    X(TBXTimeToText, 224)           \
    X(TBXListSize, 2116)            \
    X(TBXListItem, 2111)

enum {
#define TAMBY_ORD_OF_IMPORT(name, ordinal) TAMBY_ORD_##name = ordinal,
    TAMBY_TESSIK_IMPORTS(TAMBY_ORD_OF_IMPORT)
#undef TAMBY_ORD_OF_IMPORT
};

/* Names that only Corvane binds (corvane/client/entrypoints.h lists them). */
#define TAMBY_ORD_TBXDbGetSpecialNoteID 3001
#define TAMBY_ORD_TBXDbReadObject       3002
#define TAMBY_ORD_OSMemAlloc            3003
#define TAMBY_ORD_OSMemRealloc          3004
#define TAMBY_ORD_OSGetEnvironmentString 3005
#define TAMBY_ORD_OSGetDataDirectory    3006
#define TAMBY_ORD_NSGetServerList       3007
#define TAMBY_ORD_DNAbbreviate          3008
#define TAMBY_ORD_TBXSearch             3009
#define TAMBY_ORD_TBXGetSummaryValue    3010
#define TAMBY_ORD_OSLoadString          3011
#define TAMBY_ORD_OSPathNetParse        3012

/* ---- fixed codes ------------------------------------------------------------- */
#define TAMBY_TRANSLATE_TO_CLIENT   0     /* ANSI -> UTF-8 */
#define TAMBY_TRANSLATE_FROM_CLIENT 1     /* UTF-8 -> ANSI */

#define TAMBY_SPECIAL_WORKSPACE     18    /* TBXDbGetSpecialNoteID index */
#define TAMBY_NOTE_CLASS_VIEW       8     /* TBXFindDesign note class */
#define TAMBY_BLOCK_TYPE_WORKSPACE  6170  /* 0x181a, OSMemAlloc block type */

#define TAMBY_ITEM_VIEW_FORMAT      "$ViewFormat"
#define TAMBY_TYPE_VIEW_FORMAT      5     /* item data type of "$ViewFormat" */

/* Structure kinds of TBXReadStructure / TBXStructureSize. */
#define TAMBY_KIND_VIEW_FORMAT_HEADER 42
#define TAMBY_KIND_TABLE_FORMAT       29
#define TAMBY_KIND_VIEW_COLUMN        30

/* In-memory forms written by TBXReadStructure (the stored forms differ; their sizes
 * come only from TBXStructureSize). Callers give out buffers of these sizes. */
#define TAMBY_MEMSIZE_VIEW_FORMAT_HEADER 2
#define TAMBY_MEMSIZE_TABLE_FORMAT       12
#define TAMBY_MEMSIZE_VIEW_COLUMN        16
/* Offsets in the in-memory forms. */
#define TAMBY_VFH_VERSION        0  /* BYTE */
#define TAMBY_VFH_FLAGS          1  /* BYTE */
#define TAMBY_TF_HEADER          0  /* 2 bytes: the view format header */
#define TAMBY_TF_COLUMNS         2  /* WORD */
#define TAMBY_VC_FLAGS           2  /* WORD */
#define TAMBY_VC_ITEM_SIZE       4  /* WORD */
#define TAMBY_VC_TITLE_SIZE      6  /* WORD */
#define TAMBY_VC_FORMULA_SIZE    8  /* WORD */
#define TAMBY_VC_CONSTANT_SIZE   10 /* WORD */

/* Index navigation, read masks and signal flags of TBXIndexReadEntries. */
#define TAMBY_NAVIGATE_NEXT      43     /* the next entry in index order, any level */
#define TAMBY_READ_NOTEID        0x0001 /* DWORD note id per entry */
#define TAMBY_READ_INDENT        0x0080 /* WORD indent level per entry */
#define TAMBY_READ_SUMMARY       0x2000 /* summary value table per entry */
#define TAMBY_SIGNAL_MORE        0x0020 /* more entries follow the ones returned */
#define TAMBY_RETURN_ALL         0xFFFFFFFFUL

/* Summary value data types (the WORD before each value's data). */
#define TAMBY_VALUE_TYPE_SIZE    2
#define TAMBY_TYPE_NUMBER        0x0300 /* 8-byte IEEE double, little-endian */
#define TAMBY_TYPE_TIME          0x0400 /* TAMBY_TIME */
#define TAMBY_TYPE_TEXT          0x0500 /* UTF-8 bytes, not terminated */
#define TAMBY_TYPE_TEXT_LIST     0x0501 /* WORD n, n WORD lengths, n texts back to back */

/* Capacity of TBXTimeToText output used by callers. */
#define TAMBY_TIME_TEXT_SIZE     81

#pragma pack(push, 1)
/* The 132-byte index position: the library advances it on every read. */
typedef struct {
    WORD  level;
    BYTE  minLevel;
    BYTE  maxLevel;
    DWORD tumbler[32];
} TAMBY_POSITION;

/* A time value: date = year * 10000 + month * 100 + day; time = hundredths of a
 * second since midnight, or TAMBY_TIME_NONE for a date-only value. */
typedef struct {
    DWORD date;
    DWORD time;
} TAMBY_TIME;

/* Where an item value lies: the value starts at OSLockObject(memory) + offset. The
 * memory belongs to the note and is released by TBXNoteClose. */
typedef struct {
    MEMHANDLE memory;
    DWORD     offset;
} TAMBY_BLOCK;
#pragma pack(pop)

#define TAMBY_TIME_NONE 0xFFFFFFFFUL

/* ---- exports ------------------------------------------------------------------- */
STATUS WINAPI TambyInit(void);
STATUS WINAPI TambyTerm(void);

/* port must be null; writes "server::file", or file alone for an empty server. */
STATUS WINAPI OSPathNetConstruct(const char* port, const char* server, const char* file, char* out);
/* port out must be null; server and file outs hold TAMBY_MAXPATH bytes each. */
STATUS WINAPI OSPathNetParse(const char* path, char* port, char* server, char* file);
/* Translates length bytes of in (stopping early at a NUL) into out, at most size
 * bytes, never half a character; returns the bytes written, unterminated. */
WORD WINAPI OSTranslate(WORD mode, const char* in, WORD length, char* out, WORD size);

STATUS WINAPI TBXDbOpen(const char* path, DBHANDLE* db);
STATUS WINAPI TBXDbClose(DBHANDLE db);
STATUS WINAPI TBXDbGetSpecialNoteID(DBHANDLE db, WORD index, NOTEID* id);
/* A new block of exactly length bytes: bytes start .. start + length of the object. */
STATUS WINAPI TBXDbReadObject(DBHANDLE db, NOTEID id, DWORD start, DWORD length, MEMHANDLE* memory);

/* A new zero-filled block of size bytes. */
STATUS WINAPI OSMemAlloc(WORD type, DWORD size, MEMHANDLE* memory);
/* Keeps the handle; the block must not be locked. Bytes beyond the old size are zero. */
STATUS WINAPI OSMemRealloc(MEMHANDLE memory, DWORD size);
/* The block must not be locked. */
STATUS WINAPI OSMemFree(MEMHANDLE memory);
/* Locks nest; the pointer stays the same while the block is locked. */
void*  WINAPI OSLockObject(MEMHANDLE memory);
BOOL   WINAPI OSUnlockObject(MEMHANDLE memory);

/* Setting [Tamby] name of tamby.ini, UTF-8, into buffer of size bytes; non-zero
 * when set and fitting. */
BOOL   WINAPI OSGetEnvironmentString(const char* name, char* buffer, WORD size);
/* The data directory (UTF-8) into a buffer of TAMBY_MAXENV bytes; its length, 0 on
 * failure. */
WORD   WINAPI OSGetDataDirectory(char* buffer);
/* flags 0, template null, length out may be null. "CN=a/O=b" -> "a/b". */
STATUS WINAPI DNAbbreviate(DWORD flags, const char* templateName, const char* name, char* out, WORD size, WORD* length);

/* Bound by Corvane, never called by it: each answers with a status. */
STATUS WINAPI NSGetServerList(const char* port, MEMHANDLE* list);
STATUS WINAPI TBXSearch(DBHANDLE db, const char* formula, void* callback, void* context);
STATUS WINAPI TBXGetSummaryValue(const void* table, const char* name, char* out, WORD size);
WORD   WINAPI OSLoadString(HMODULE module, STATUS status, char* out, WORD size);

/* Design notes: find-design by name (exact bytes), second find-design by alias. */
STATUS WINAPI TBXFindDesign(DBHANDLE db, const char* name, WORD noteClass, NOTEID* id);
STATUS WINAPI TBXFindDesignAlias(DBHANDLE db, const char* name, WORD noteClass, NOTEID* id);
STATUS WINAPI TBXNoteOpen(DBHANDLE db, NOTEID id, WORD flags, NOTEHANDLE* note);
STATUS WINAPI TBXNoteClose(NOTEHANDLE note);
/* reserved must be null; valueLength counts the value's leading data type WORD. */
STATUS WINAPI TBXNoteFindItem(NOTEHANDLE note, const char* name, WORD nameLength, void* reserved,
                              WORD* type, TAMBY_BLOCK* value, DWORD* valueLength);

/* Reads count (1) records of a kind from their stored form at source into their
 * in-memory form at out; returns the in-memory size written, 0 for an unknown kind
 * or a source outside the library's locked blocks. */
WORD   WINAPI TBXReadStructure(const void* source, WORD kind, void* out, WORD count);
/* The stored size of one record of a kind; 0 for an unknown kind. */
WORD   WINAPI TBXStructureSize(WORD kind);
/* Text of a compiled formula (flags 0): a new block of length bytes, unterminated. */
STATUS WINAPI TBXFormulaText(const void* formula, WORD flags, MEMHANDLE* text, WORD* length);

/* dataDb is the database that holds the notes (the same handle here). */
STATUS WINAPI TBXIndexOpen(DBHANDLE db, DBHANDLE dataDb, NOTEID view, WORD flags, INDEXHANDLE* index);
STATUS WINAPI TBXIndexUpdate(INDEXHANDLE index);
STATUS WINAPI TBXIndexClose(INDEXHANDLE index);
/* Skips skipCount entries from position, then returns up to returnCount entries
 * (and at most what one read gives) in a new block, advancing position to the last
 * entry returned. buffer is 0 when no entry was returned. signal gets
 * TAMBY_SIGNAL_MORE while entries follow. */
STATUS WINAPI TBXIndexReadEntries(INDEXHANDLE index, TAMBY_POSITION* position,
                                  WORD skipNavigate, DWORD skipCount,
                                  WORD returnNavigate, DWORD returnCount, DWORD readMask,
                                  MEMHANDLE* buffer, DWORD* returned, WORD* signal);

/* intl and format must be null. "YYYY/MM/DD HH:MM:SS", or "YYYY/MM/DD" for a date. */
STATUS WINAPI TBXTimeToText(const void* intl, const void* format, const TAMBY_TIME* time,
                            char* out, WORD size, WORD* length);
/* A text list lies in a block the caller holds locked or in the caller's own memory.
 * prefix 0: list points at the text-list data; non-zero: list points at the value's
 * data type WORD (TAMBY_TYPE_TEXT_LIST) before that data.
 * The size in bytes of the whole list, with the data type WORD when prefix says so;
 * 0 for a list that does not fit where it lies. */
WORD   WINAPI TBXListSize(const void* list, WORD prefix);
/* Item index of the list: pointer to its UTF-8 bytes and their length. */
STATUS WINAPI TBXListItem(const void* list, WORD prefix, WORD index, char** text, WORD* length);

/* ---- run-time binding (Corvane) ------------------------------------------------ */
typedef STATUS (WINAPI* TambyInitProc)(void);
typedef STATUS (WINAPI* TambyTermProc)(void);
typedef STATUS (WINAPI* TBXDbOpenProc)(const char*, DBHANDLE*);
typedef STATUS (WINAPI* TBXDbCloseProc)(DBHANDLE);
typedef STATUS (WINAPI* TBXDbGetSpecialNoteIDProc)(DBHANDLE, WORD, NOTEID*);
typedef STATUS (WINAPI* TBXDbReadObjectProc)(DBHANDLE, NOTEID, DWORD, DWORD, MEMHANDLE*);
typedef STATUS (WINAPI* OSMemAllocProc)(WORD, DWORD, MEMHANDLE*);
typedef STATUS (WINAPI* OSMemReallocProc)(MEMHANDLE, DWORD);
typedef STATUS (WINAPI* OSMemFreeProc)(MEMHANDLE);
typedef void*  (WINAPI* OSLockObjectProc)(MEMHANDLE);
typedef BOOL   (WINAPI* OSUnlockObjectProc)(MEMHANDLE);
typedef STATUS (WINAPI* OSPathNetConstructProc)(const char*, const char*, const char*, char*);
typedef BOOL   (WINAPI* OSGetEnvironmentStringProc)(const char*, char*, WORD);
typedef WORD   (WINAPI* OSGetDataDirectoryProc)(char*);
typedef STATUS (WINAPI* NSGetServerListProc)(const char*, MEMHANDLE*);
typedef STATUS (WINAPI* DNAbbreviateProc)(DWORD, const char*, const char*, char*, WORD, WORD*);
typedef STATUS (WINAPI* TBXSearchProc)(DBHANDLE, const char*, void*, void*);
typedef STATUS (WINAPI* TBXGetSummaryValueProc)(const void*, const char*, char*, WORD);
typedef WORD   (WINAPI* OSLoadStringProc)(HMODULE, STATUS, char*, WORD);
typedef WORD   (WINAPI* OSTranslateProc)(WORD, const char*, WORD, char*, WORD);
typedef STATUS (WINAPI* OSPathNetParseProc)(const char*, char*, char*, char*);

#ifdef __cplusplus
}
#endif

#endif /* TAMBYAPI_H */
