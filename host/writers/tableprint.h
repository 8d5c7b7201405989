// The range as an aligned table for a terminal: the title row as a header, labels
// left, numbers right, long cells cut to a width and marked.
#ifndef HOST_TABLEPRINT_H
#define HOST_TABLEPRINT_H

#include <string>

#include "host/output.h"
#include "host/sheet.h"

namespace host {

// One line per row, "\n" line ends; maxWidth is the widest a column gets. WriteTable
// gives UTF-8 (converted as the lines are made), FormatTable ANSI text.
void WriteTable(const Sheet& sheet, int maxWidth, Output* out);
std::string FormatTable(const Sheet& sheet, int maxWidth);

}  // namespace host

#endif
