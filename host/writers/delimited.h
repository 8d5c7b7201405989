// The range as CSV (RFC 4180) or TSV text in UTF-8: numbers as bare numbers, labels as
// text, CR LF line ends.
#ifndef HOST_DELIMITED_H
#define HOST_DELIMITED_H

#include <string>

#include "host/output.h"
#include "host/sheet.h"

namespace host {

enum class Format { Csv, Tsv };

// byteOrderMark puts the UTF-8 BOM first, so that spreadsheets read the file as UTF-8.
// False when the text cannot be converted to UTF-8.
bool WriteDelimited(const Sheet& sheet, Format format, bool byteOrderMark, Output* out);
std::string FormatDelimited(const Sheet& sheet, Format format, bool byteOrderMark);

}  // namespace host

#endif
