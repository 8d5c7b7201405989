// Long cells: the log file "Corvane.txt" that receives every cell text of more than
// 512 bytes, the cut of such a cell, and the warning shown once per import.
#ifndef TESSIK_LONGCELL_H
#define TESSIK_LONGCELL_H

#include <windows.h>

// Appends the cell's lines (and, first in an import, the header line) to the log file
// in the work directory or the current directory. row and column count from 1.
void LogLongCell(const char* text, DWORD length, DWORD row, DWORD column);

// The bytes of a long cell to keep: at most 512, never ending in half a character.
DWORD LongCellKeptLength(const char* text, DWORD length);

// The warning box naming the log file; waits until the user closes it.
void ShowLongCellWarning();

#endif
