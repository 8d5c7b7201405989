/*
 * Corvane.dll and Tessik.dll for spreadsheet hosts: the four exports a host calls, the
 * result codes, the cell table that Tessik hands out, and the limits and registry keys
 * of an import. Plain C; every export is stdcall (WINAPI) and exported under its
 * undecorated name. docs/hosting.md tells how a host uses them.
 *
 * Every text in either direction (names, paths, cells, the dialog's texts) is in the
 * process's ANSI code page (GetACP), and cuts end on its whole characters. The Japanese
 * texts survive on code pages 932 and 65001 (UTF-8); elsewhere the dialog's texts and
 * every Japanese character the code page lacks read as question marks, a Japanese view
 * name finds no view (pass an ASCII alias). The long-cell warning shows code page 932
 * bytes as the code page reads them. A Japanese string literal must be compiled into code page 932 bytes (gcc:
 * -fexec-charset=cp932), or written escaped.
 */
#ifndef CORVANE_TESSIK_H
#define CORVANE_TESSIK_H

#include <stddef.h>
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- results of MakeRangeFromView and GetViewEntry ------------------------------
 * One row per result: X(name, code, meaning, from GetViewEntry too (1) or only from
 * MakeRangeFromView (0), the exit status of a command-line host such as sheethost,
 * that host's words for it). docs/hosting.md tells what to tell the user. */
#define TESSIK_RESULTS(X)                                                                                 \
    X(TESSIK_OK,              0, "done", 1, 0, "done")                                                    \
    X(TESSIK_RANGE_TOO_LARGE, 1, "more than 256 columns or more rows than the limit", 0, 10,             \
      "range too large")                                                                                  \
    X(TESSIK_CANNOT_OPEN,     2, "the database cannot be opened", 1, 11, "database cannot be opened")    \
    X(TESSIK_NO_VIEW,         3, "no view of that name", 1, 12, "no such view")                          \
    X(TESSIK_NO_ENTRIES,      4, "the view has no entries", 0, 13, "view has no entries")                \
    X(TESSIK_FAILED,          5, "any other failure", 1, 14, "import failed")

#define TESSIK_RESULT_CONSTANT(name, code, meaning, fromGet, exitCode, words) name = code,
/* TESSIK_RESULT_COUNT: the number of results; their codes run from 0 without a gap. */
typedef enum { TESSIK_RESULTS(TESSIK_RESULT_CONSTANT) TESSIK_RESULT_COUNT } TessikResult;
#undef TESSIK_RESULT_CONSTANT

/* ---- the cell table (little-endian, 32-bit pointers) ----------------------------
 * A 20-byte header (WORD 20, WORD 0, DWORD slot count = rows x columns, 12 zero bytes)
 * and then one cell text pointer per slot, column-major: the cell of row y, column x
 * (both from 1; row 1 holds the column titles) is slot (x - 1) * rows + (y - 1). A
 * null slot holds no cell. The table and its cells belong to Tessik: read them in
 * place, never write or free them; TermTessik frees them. */
#define TESSIK_TABLE_HEADER_SIZE   20  /* WORD at offset 0; the slot array starts here */
#define TESSIK_TABLE_OFFSET_HEADER 0   /* WORD: TESSIK_TABLE_HEADER_SIZE */
#define TESSIK_TABLE_OFFSET_ZERO   2   /* WORD: 0 */
#define TESSIK_TABLE_OFFSET_SLOTS  4   /* DWORD: rows x columns */
#define TESSIK_TABLE_SLOT_SIZE     4   /* one cell text pointer per slot */

#pragma pack(push, 1)
typedef struct {
    WORD  headerSize;  /* TESSIK_TABLE_HEADER_SIZE */
    WORD  zero;
    DWORD slotCount;   /* rows x columns */
    BYTE  reserved[12];
    char* slots[1];    /* slotCount entries */
} ViewCellTable;
#pragma pack(pop)

/* Hosts read the table at these offsets: the structure must keep them. */
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L)
#ifdef __cplusplus
#define TESSIK_PIN static_assert
#else
#define TESSIK_PIN _Static_assert
#endif
TESSIK_PIN(offsetof(ViewCellTable, headerSize) == TESSIK_TABLE_OFFSET_HEADER, "ViewCellTable header size at 0");
TESSIK_PIN(offsetof(ViewCellTable, zero) == TESSIK_TABLE_OFFSET_ZERO, "ViewCellTable zero word at 2");
TESSIK_PIN(offsetof(ViewCellTable, slotCount) == TESSIK_TABLE_OFFSET_SLOTS, "ViewCellTable slot count at 4");
TESSIK_PIN(offsetof(ViewCellTable, reserved) == 8, "ViewCellTable reserved bytes at 8");
TESSIK_PIN(offsetof(ViewCellTable, slots) == TESSIK_TABLE_HEADER_SIZE, "ViewCellTable slots at 20");
TESSIK_PIN(sizeof(char*) == TESSIK_TABLE_SLOT_SIZE, "32-bit cell pointers");
#undef TESSIK_PIN
#endif

/* ---- cell texts -------------------------------------------------------------------
 * NUL-terminated ANSI text (see above) of at most 512 bytes before the NUL. Its
 * first byte says how to enter it: "'" a label, the text that follows; "=" a number,
 * entered as the formula that follows (=12.5). The cell "'" alone is an empty label. */
#define TESSIK_CELL_MAX            512
#define TESSIK_LABEL_PREFIX        '\''
#define TESSIK_NUMBER_PREFIX       '='

/* ---- limits of an import ----------------------------------------------------------- */
#define TESSIK_NAME_MAX            256    /* bytes of the server, file and view names */
#define TESSIK_MAX_COLUMNS         256
#define TESSIK_MAX_ROWS            65536  /* title row included */
#define TESSIK_MAX_ROWS_LIMITED    8192   /* title row included, when TESSIK_ROW_LIMIT_KEY opens */

/* ---- the host's registry keys that Tessik reads ---------------------------------------- */
#define TESSIK_ROW_LIMIT_KEY       "SOFTWARE\\Pivra\\Ploxa\\97.0"              /* HKLM: only whether it opens */
#define TESSIK_WORK_DIR_KEY        "SOFTWARE\\Pivra\\Ploxa\\97.0\\Paths\\Work" /* HKCU: the long-cell log's folder */
#define TESSIK_WORK_DIR_VALUE      "JA"

/* ---- the exports ------------------------------------------------------------------------- */
/* The libraries export these through .def files, under their undecorated names.
 * Corvane's own code (CORVANE_BUILD), and a program that links it in instead of
 * loading Corvane.dll (CORVANE_LINKED_IN, as Corvane's own tests do), define
 * GetDBInfoFromDesktop; every other program imports it. */
#if defined(CORVANE_BUILD) || defined(CORVANE_LINKED_IN)
#define CORVANE_PLAIN_API
#else
#define CORVANE_PLAIN_API __declspec(dllimport)
#endif
#ifdef TESSIK_BUILD
#define TESSIK_API
#else
#define TESSIK_API __declspec(dllimport)
#endif

/* Corvane.dll: the modal browse dialog. On OK it writes the chosen database's file path
 * into file and, for a database on a server, the server name into server (a local
 * database leaves server as it was). A length of 1 to 260 is used as given; above 260
 * only 255 bytes are written. Result 1: the browse ran to its end, and the file buffer,
 * written only on a choice, tells a choice from a cancel; 0: a buffer is null or of
 * length 0, the browser could not be set up, or a browse is running already (a call
 * from inside the dialog's message loop); nothing was written. */
CORVANE_PLAIN_API int WINAPI GetDBInfoFromDesktop(char* server, unsigned long serverLength, char* file,
                                                  unsigned long fileLength);

/* Tessik.dll: one import is MakeRangeFromView, on 0 GetViewEntry, then TermTessik.
 * The calls may come from any threads, one after another. A call that overlaps a
 * running one (another thread's, or one made from the warning box's message loop) is
 * refused and touches nothing: MakeRangeFromView and GetViewEntry return TESSIK_FAILED
 * and write nothing, TermTessik returns 0 and frees nothing; retry later. There is one
 * import state per process: a host serialises whole imports itself. Only TermTessik frees
 * tables: unloading Tessik.dll frees nothing, so call it before FreeLibrary. */
TESSIK_API int WINAPI MakeRangeFromView(const char* server, const char* file, const char* view,
                                        DWORD* columns, DWORD* rows);
TESSIK_API int WINAPI GetViewEntry(ViewCellTable** table);
TESSIK_API int WINAPI TermTessik(void);

/* The same, as loaded with GetProcAddress. */
typedef int (WINAPI* GetDBInfoFromDesktopProc)(char*, unsigned long, char*, unsigned long);
typedef int (WINAPI* MakeRangeFromViewProc)(const char*, const char*, const char*, DWORD*, DWORD*);
typedef int (WINAPI* GetViewEntryProc)(ViewCellTable**);
typedef int (WINAPI* TermTessikProc)(void);

#ifdef __cplusplus
}
#endif

#endif
