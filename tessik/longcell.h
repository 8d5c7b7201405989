// Long cells: the log file "Corvane.txt" that receives every cell text of more than
// 512 bytes, the cut of such a cell, and the warning shown once per import.
#ifndef TESSIK_LONGCELL_H
#define TESSIK_LONGCELL_H

#include <windows.h>

#include "importstate.h"

// Appends the cell's lines to the log file in the work directory or the current
// directory, after the header line naming the database and the view when this import
// has not written the lines before them; when that file cannot be opened, to the one
// in the next of those directories or the temporary one. Records the path written in
// log. row and column count from 1.
void LogLongCell(const ViewNames& names, LongCellLog* log, const char* text, DWORD length, DWORD row, DWORD column);

// Clears what log knows of this import's writing; its path stays.
void ForgetLongCellLog(LongCellLog* log);

// The bytes of a long cell to keep: at most 512, never ending in half a character.
DWORD LongCellKeptLength(const char* text, DWORD length);

// The warning box naming the log file; waits until the user closes it.
void ShowLongCellWarning(const LongCellLog& log);

#endif
