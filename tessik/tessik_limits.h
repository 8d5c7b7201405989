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
/* One cell is made at a time in a buffer this large: the largest is a text or text
 * list of a 16-bit value length, with its prefix and NUL. */
#define TESSIK_CELL_BUFFER_SIZE    (0x10000 + TESSIK_DEFAULT_CELL_SIZE)

/* ---- view design ------------------------------------------------------------------- */
#define TESSIK_VALUE_TYPE_SIZE     2     /* the data type WORD before every value */
#define TESSIK_COLUMN_OUTPUT       0     /* column flag array values */
#define TESSIK_COLUMN_PASSED_OVER  1

/* Read masks of the two index passes (the benchmark's floor makes the same reads). */
#define TESSIK_COUNT_READ_MASK     0x0001
#define TESSIK_ENTRY_READ_MASK     0x2081

#endif
