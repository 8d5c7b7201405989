// The range as an Office Open XML workbook (.xlsx) of one sheet: row 1 the titles, a
// label as a string, a number as a number, an empty or default cell left out, so that
// a spreadsheet reads every cell back with its type and text. Numbers that are not
// plain (an infinity or NaN) are strings of their text, as in every other format.
#ifndef HOST_WORKBOOK_H
#define HOST_WORKBOOK_H

#include <string>

#include "host/output.h"
#include "host/sheet.h"

namespace host {

// viewName (ANSI) names the sheet. On failure error says why.
bool WriteWorkbook(const Sheet& sheet, const std::string& viewName, Output* out, std::wstring* error);

// A sheet name that spreadsheets accept, made from a view name: the characters
// \ / ? * [ ] : and control characters become "_", an apostrophe may not begin or end
// it, at most 31 characters; "Sheet1" when nothing is left, and "History" (which Excel
// keeps for itself) becomes "History_".
std::wstring SheetName(const std::wstring& viewName);

}  // namespace host

#endif
