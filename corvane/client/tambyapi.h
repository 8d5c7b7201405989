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
 *    system code page) into UTF-8, mode 1 UTF-8 into ANSI. A character takes at most
 *    TAMBY_LONGEST_CHARACTER bytes.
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
#define TAMBY_LONGEST_CHARACTER     4     /* bytes of one character in the client's set */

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

/* Second arguments of the text-list calls: TBXListSize measures the whole list in
 * bytes; TBXListItem takes no flags. Both take the list at its first WORD. */
#define TAMBY_LIST_SIZE_BYTES    1
#define TAMBY_LIST_ITEM_FLAGS    0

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
/* Beside each export: what it does, then "Corvane:" and "Tessik:" for exactly what
 * each of them passes. Every pointer passed holds the bytes the call reads or writes
 * there (a text up to its NUL or its given length, a buffer of its given size, an out
 * value of its type). */

/* Corvane: once per loaded library. Tessik: once per MakeRangeFromView and per
 * GetViewEntry, each ended by one TambyTerm. */
STATUS WINAPI TambyInit(void);
STATUS WINAPI TambyTerm(void);

/* port must be null; writes "server::file", or file alone for an empty server.
 * Corvane: null, a version 7 entry's server and file (NUL-terminated), out of
 * TAMBY_MAXPATH bytes. Tessik: null, the host's server and file names (at most 256
 * bytes each), out a zero-filled buffer of 257 bytes. */
STATUS WINAPI OSPathNetConstruct(const char* port, const char* server, const char* file, char* out);
/* port out must be null; server and file outs hold TAMBY_MAXPATH bytes each.
 * Corvane: a workspace entry's composed path (NUL-terminated), null, two outs of
 * TAMBY_MAXPATH bytes. */
STATUS WINAPI OSPathNetParse(const char* path, char* port, char* server, char* file);
/* Translates length bytes of in (stopping early at a NUL) into out, at most size
 * bytes, never half a character; returns the bytes written, unterminated.
 * Corvane: mode 1, a stored text and its length, out with size = its buffer less one
 * (the terminator's byte).
 * Tessik: mode 0, the composed path or the host's view name and its length (at most
 * 256), out the state's 257-byte field, size 257 (a translation that fills all 257
 * bytes did not fit, and the name is refused). When fewer than
 * TAMBY_LONGEST_CHARACTER bytes of the field were left, the translation may have
 * stopped before a character that did not fit: a second translation of the same
 * text, into a buffer of TAMBY_LONGEST_CHARACTER times its length, tells.
 * Mode 1, a text value's data, a column title or a text-list item with its length,
 * out one byte into a cell buffer, size = that same length. */
WORD WINAPI OSTranslate(WORD mode, const char* in, WORD length, char* out, WORD size);

/* Corvane: the workspace file's path (setting or data directory), or its plain name.
 * Tessik: the state's translated database path (NUL-terminated, at most 256 bytes). */
STATUS WINAPI TBXDbOpen(const char* path, DBHANDLE* db);
/* Corvane and Tessik: a handle TBXDbOpen gave, once. Corvane closes the workspace
 * database before it unlocks and frees the header's block and the last chunk's. */
STATUS WINAPI TBXDbClose(DBHANDLE db);
/* Corvane: the workspace database, TAMBY_SPECIAL_WORKSPACE (18), out id. */
STATUS WINAPI TBXDbGetSpecialNoteID(DBHANDLE db, WORD index, NOTEID* id);
/* A new block of exactly length bytes: bytes start .. start + length of the object.
 * Corvane: the workspace database and object id, the offset and length of a header,
 * of the page table or of one chunk of entries. */
STATUS WINAPI TBXDbReadObject(DBHANDLE db, NOTEID id, DWORD start, DWORD length, MEMHANDLE* memory);

/* A new zero-filled block of size bytes.
 * Corvane: TAMBY_BLOCK_TYPE_WORKSPACE (6170), the size of a converted workspace chunk. */
STATUS WINAPI OSMemAlloc(WORD type, DWORD size, MEMHANDLE* memory);
/* Keeps the handle; the block must not be locked. Bytes beyond the old size are zero.
 * Corvane: an unlocked block it allocated, its new size. */
STATUS WINAPI OSMemRealloc(MEMHANDLE memory, DWORD size);
/* The block must not be locked.
 * Corvane: its own blocks and those of TBXDbReadObject. Tessik: entry buffers of
 * TBXIndexReadEntries and formula texts of TBXFormulaText, each unlocked first. */
STATUS WINAPI OSMemFree(MEMHANDLE memory);
/* Locks nest; the pointer stays the same while the block is locked.
 * Corvane and Tessik: a handle the library gave (for an item value, TAMBY_BLOCK's
 * memory), each lock matched by one OSUnlockObject. */
void*  WINAPI OSLockObject(MEMHANDLE memory);
BOOL   WINAPI OSUnlockObject(MEMHANDLE memory);

/* Setting [Tamby] name of tamby.ini, UTF-8, into buffer of size bytes; non-zero
 * when set and fitting. Corvane: "DESKTOP", a buffer of TAMBY_MAXENV (260) bytes. */
BOOL   WINAPI OSGetEnvironmentString(const char* name, char* buffer, WORD size);
/* The data directory (UTF-8) into a buffer of TAMBY_MAXENV bytes; its length, 0 on
 * failure. Corvane: a buffer of TAMBY_MAXENV bytes. */
WORD   WINAPI OSGetDataDirectory(char* buffer);
/* flags 0, template null, length out may be null. "CN=a/O=b" -> "a/b".
 * Corvane: 0, null, a server name or path (NUL-terminated), out of size bytes, null. */
STATUS WINAPI DNAbbreviate(DWORD flags, const char* templateName, const char* name, char* out, WORD size, WORD* length);

/* Bound by Corvane, never called by it: each answers with a status. */
STATUS WINAPI NSGetServerList(const char* port, MEMHANDLE* list);
STATUS WINAPI TBXSearch(DBHANDLE db, const char* formula, void* callback, void* context);
STATUS WINAPI TBXGetSummaryValue(const void* table, const char* name, char* out, WORD size);
WORD   WINAPI OSLoadString(HMODULE module, STATUS status, char* out, WORD size);

/* Design notes: find-design by name (exact bytes), second find-design by alias.
 * Tessik: the database, the translated view name without trailing blanks,
 * TAMBY_NOTE_CLASS_VIEW (8), out id; the alias lookup only when the first fails. */
STATUS WINAPI TBXFindDesign(DBHANDLE db, const char* name, WORD noteClass, NOTEID* id);
STATUS WINAPI TBXFindDesignAlias(DBHANDLE db, const char* name, WORD noteClass, NOTEID* id);
/* Tessik: the database, the view's id, flags 0, out note. */
STATUS WINAPI TBXNoteOpen(DBHANDLE db, NOTEID id, WORD flags, NOTEHANDLE* note);
/* Tessik: the note it opened, once, after unlocking the "$ViewFormat" value. */
STATUS WINAPI TBXNoteClose(NOTEHANDLE note);
/* reserved must be null; valueLength counts the value's leading data type WORD.
 * Tessik: the note, TAMBY_ITEM_VIEW_FORMAT and its length 11, null, and the outs. */
STATUS WINAPI TBXNoteFindItem(NOTEHANDLE note, const char* name, WORD nameLength, void* reserved,
                              WORD* type, TAMBY_BLOCK* value, DWORD* valueLength);

/* Reads count (1) records of a kind from their stored form at source into their
 * in-memory form at out; returns the in-memory size written, 0 for an unknown kind
 * or a source outside the library's locked blocks.
 * Tessik: a place in the locked "$ViewFormat" value, kind 42, 29 or 30, out a buffer
 * of TAMBY_MEMSIZE_* bytes or more, count 1. */
WORD   WINAPI TBXReadStructure(const void* source, WORD kind, void* out, WORD count);
/* The stored size of one record of a kind; 0 for an unknown kind.
 * Tessik: 42, 29 and 30, each before TBXReadStructure of that kind, so that the stored
 * bytes the client reads lie within the "$ViewFormat" value's length (42 bounds the
 * read of the view format header, which is bytes from outside like the rest). */
WORD   WINAPI TBXStructureSize(WORD kind);
/* Text of a compiled formula (flags 0): a new block of length bytes, unterminated.
 * Tessik: a column's compiled formula in the locked "$ViewFormat" value, 0, outs. */
STATUS WINAPI TBXFormulaText(const void* formula, WORD flags, MEMHANDLE* text, WORD* length);

/* dataDb is the database that holds the notes (the same handle here).
 * Tessik: the database twice, the view's id, flags 0, out index. */
STATUS WINAPI TBXIndexOpen(DBHANDLE db, DBHANDLE dataDb, NOTEID view, WORD flags, INDEXHANDLE* index);
/* Tessik: before the read loop of GetViewEntry; its result is not looked at. */
STATUS WINAPI TBXIndexUpdate(INDEXHANDLE index);
/* Tessik: the index it opened, once, after freeing the last entry buffer. */
STATUS WINAPI TBXIndexClose(INDEXHANDLE index);
/* Skips skipCount entries from position, then returns up to returnCount entries
 * (and at most what one read gives) in a new block, advancing position to the last
 * entry returned. buffer is 0 when no entry was returned. signal gets
 * TAMBY_SIGNAL_MORE while entries follow.
 * Tessik: the index, one position record (level 0, first tumbler 0 before the first
 * read, then as the library left it), TAMBY_NAVIGATE_NEXT (43), 1, TAMBY_NAVIGATE_NEXT,
 * TAMBY_RETURN_ALL, read mask 0x0001 (counting) or 0x2081 (cells), and the outs. */
STATUS WINAPI TBXIndexReadEntries(INDEXHANDLE index, TAMBY_POSITION* position,
                                  WORD skipNavigate, DWORD skipCount,
                                  WORD returnNavigate, DWORD returnCount, DWORD readMask,
                                  MEMHANDLE* buffer, DWORD* returned, WORD* signal);

/* intl and format must be null. "YYYY/MM/DD HH:MM:SS", or "YYYY/MM/DD" for a date.
 * Tessik: null, null, the value's 8 data bytes, out one byte into a cell buffer,
 * TAMBY_TIME_TEXT_SIZE (81), out length. */
STATUS WINAPI TBXTimeToText(const void* intl, const void* format, const TAMBY_TIME* time,
                            char* out, WORD size, WORD* length);
/* A text list: WORD count, count WORD lengths, the texts back to back. list points at
 * its first WORD (the data after a value's TAMBY_TYPE_TEXT_LIST), in a block the
 * caller holds locked or in the caller's own readable memory; it must lie whole there.
 * measure TAMBY_LIST_SIZE_BYTES (1): the size in bytes of the whole list, 0 for a list
 * that runs past the block or readable region it lies in (or another measure).
 * Tessik: a text-list value's data (in the locked entry buffer, or in its own copy of
 * a top-level entry's values), 1; only once it has found the count, the count lengths
 * and the texts they add up to within the value's own length. */
WORD   WINAPI TBXListSize(const void* list, WORD measure);
/* Item index of the list: pointer to its UTF-8 bytes and their length. flags must be
 * TAMBY_LIST_ITEM_FLAGS (0).
 * Tessik: the same list as for TBXListSize, 0, each index from 0 below the list's
 * first WORD, and the outs. */
STATUS WINAPI TBXListItem(const void* list, WORD flags, WORD index, char** text, WORD* length);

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
