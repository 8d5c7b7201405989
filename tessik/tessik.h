/*
 * Tessik.dll, for spreadsheet hosts: import one view of a client database as a table
 * of cell texts.
 *
 *   MakeRangeFromView  opens the view and reports the range: columns, and rows with
 *                      one row of column titles.
 *   GetViewEntry       builds the ViewCellTable and hands it out.
 *   TermTessik         frees the table; call it before the next MakeRangeFromView.
 *
 * The table is one block: a 20-byte header (WORD 20, WORD 0, DWORD slot count = rows x
 * columns, 12 zero bytes) and then one cell text pointer per slot, column-major: the
 * cell of row y, column x (both from 1; row 1 holds the titles) is slot
 * (x - 1) * rows + (y - 1). A null slot holds no cell. A cell text is CP932 text of at
 * most 512 bytes; "'" starts a label, "=" a number entered as a formula.
 * Read the cells in place; never free them.
 */
#ifndef TESSIK_H
#define TESSIK_H

#include <windows.h>

#include "tessik_limits.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Results of MakeRangeFromView and GetViewEntry. */
#define TESSIK_OK               0
#define TESSIK_RANGE_TOO_LARGE  1  /* more than 256 columns or more rows than the limit */
#define TESSIK_CANNOT_OPEN      2  /* the database cannot be opened */
#define TESSIK_NO_VIEW          3  /* no view of that name */
#define TESSIK_NO_ENTRIES       4  /* the view has no entries */
#define TESSIK_FAILED           5  /* any other failure */

#pragma pack(push, 1)
typedef struct {
    WORD  headerSize;  /* TESSIK_TABLE_HEADER_SIZE */
    WORD  zero;
    DWORD slotCount;   /* rows x columns */
    BYTE  reserved[12];
    char* slots[1];    /* slotCount entries */
} ViewCellTable;
#pragma pack(pop)

/* The library itself exports through its .def file only (undecorated names). */
#ifdef TESSIK_BUILD
#define TESSIK_API
#else
#define TESSIK_API __declspec(dllimport)
#endif

TESSIK_API int WINAPI MakeRangeFromView(const char* server, const char* file, const char* view,
                                        DWORD* columns, DWORD* rows);
TESSIK_API int WINAPI GetViewEntry(ViewCellTable** table);
TESSIK_API int WINAPI TermTessik(void);

typedef int (WINAPI* MakeRangeFromViewProc)(const char*, const char*, const char*, DWORD*, DWORD*);
typedef int (WINAPI* GetViewEntryProc)(ViewCellTable**);
typedef int (WINAPI* TermTessikProc)(void);

#ifdef __cplusplus
}
#endif

#endif
