// The range as CSV (RFC 4180) or TSV text in UTF-8: numbers as bare numbers, labels as
// text, CR LF line ends.
#ifndef HOST_DELIMITED_H
#define HOST_DELIMITED_H

#include <string>

#include "host/sheet.h"

namespace host {

enum class Format { Csv, Tsv };

// byteOrderMark puts the UTF-8 BOM first, so that spreadsheets read the file as UTF-8.
std::string FormatDelimited(const Sheet& sheet, Format format, bool byteOrderMark);

// True when a number cell's text is a plain finite decimal number that a spreadsheet
// reads back as the same number ("12.5", "-3", "1.23457e+06").
bool IsPlainNumber(const std::string& text);

}  // namespace host

#endif
