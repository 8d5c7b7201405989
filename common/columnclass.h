// Which design columns become spreadsheet columns: the classification of a view
// column by its flags and its formula text.
#ifndef COMMON_COLUMNCLASS_H
#define COMMON_COLUMNCLASS_H

#include <windows.h>

enum ColumnClass {
    ColumnOutput,      // kept and imported: a spreadsheet column with a title
    ColumnPassedOver,  // kept, not imported: its value in each entry is passed over
    ColumnAbsent,      // not kept: no value in the entries
};

// flags: the low byte of the column flags; formulaText: the column's formula as
// NUL-terminated text, or null for a column without a formula.
ColumnClass ClassifyColumn(BYTE flags, const char* formulaText);

#endif
