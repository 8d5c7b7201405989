// Tessik's fixed sizes, limits, layout offsets and texts that several of its files use;
// what hosts need too is in the public header, what one file uses is beside its code.
#ifndef TESSIK_LIMITS_H
#define TESSIK_LIMITS_H

/* The table layout, the result codes, the cell texts' limit and prefixes, the range
 * limits and the host's registry keys are the hosts' as much as Tessik's. */
#include "include/corvane_tessik.h"

/* ---- limits -------------------------------------------------------------------- */
#define TESSIK_NAME_SIZE           (TESSIK_NAME_MAX + 1)  /* database path and view name fields */
#define TESSIK_LOG_PATH_SIZE       513   /* log directory and log file path buffers */
/* Room for the tables of earlier imports that a host keeps past the next import: the
 * list starts this large and doubles when it is full. */
#define TESSIK_EARLIER_TABLES_FIRST 8

/* ---- cell texts ------------------------------------------------------------------ */
#define TESSIK_DEFAULT_CELL_SIZE   2     /* "'" and NUL */
#define TESSIK_NUMBER_CELL_SIZE    26    /* "=", "-d.dddddddddddddddde-308" and NUL */
#define TESSIK_NUMBER_FORMAT       "%.*g" /* with the precision that reads back */
#define TESSIK_TIME_TEXT_SIZE      81    /* time-to-text capacity */
#define TESSIK_TEXTLIST_SEPARATOR  ','
/* One cell is made at a time in a buffer this large: the largest is a text or text
 * list of a 16-bit value length, with its prefix and NUL. */
#define TESSIK_CELL_BUFFER_SIZE    (0x10000 + TESSIK_DEFAULT_CELL_SIZE)

/* ---- view design ------------------------------------------------------------------- */
#define TESSIK_VALUE_TYPE_SIZE     2     /* the data type WORD before every value */
#define TESSIK_COLUMN_OUTPUT       0     /* column flag array values */
#define TESSIK_COLUMN_PASSED_OVER  1

/* Read masks of the two index passes. */
#define TESSIK_COUNT_READ_MASK     0x0001
#define TESSIK_ENTRY_READ_MASK     0x2081

/* Entry buffer: 4 bytes not used, WORD indent level, then the summary value table. */
#define TESSIK_ENTRY_OFFSET_INDENT 4

/* ---- log file and warning ------------------------------------------------------------ */
#define TESSIK_LOG_FILE_NAME       "Corvane.txt"
#define TESSIK_LOG_HEADER_FORMAT   "%d/%d/%d/ %d:%d:%d   "
#define TESSIK_LINE_END            "\r\n"
/* "Ploxa Tambyデータ機能" in CP932. */
#define TESSIK_WARNING_CAPTION \
    "Ploxa Tamby\x83" "f\x81[\x83^\x8b@\x94\x5c"
/* The warning text in CP932, formatted with TESSIK_CELL_MAX; the log path follows. */
#define TESSIK_WARNING_FORMAT \
    "%d\x83o\x83" "C\x83g\x82\xf0\x92\xb4\x82\xa6\x82\xe9\x83Z\x83\x8b\x93\xfc\x97\xcd\x82\xaa" \
    "\x82\xa0\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81" "B\x93\xfc\x97\xcd\x82\xb3\x82\xea\x82\xbd" \
    "\x83Z\x83\x8b\x82\xc6\x93\xfc\x97\xcd\x82\xb3\x82\xea\x82\xbd\x83" "f\x81[\x83^\x82\xc9" \
    "\x82\xc2\x82\xa2\x82\xc4\x82\xcd\x83\x8d\x83O\x83t\x83@\x83" "C\x83\x8b\x82\xf0\x8eQ\x8f\xc6" \
    "\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B\n"
#define TESSIK_WARNING_SIZE        1024  /* wsprintfA's own limit */

#endif
