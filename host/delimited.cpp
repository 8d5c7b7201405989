// CSV quotes every label (so "007" stays text) and leaves numbers bare; TSV has no
// quoting, so tabs and line breaks inside a label become blanks.
#include <cmath>
#include <cstdlib>

#include "host/delimited.h"
#include "host/text.h"

namespace host {

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";
const char kLineEnd[] = "\r\n";

std::string QuotedCsv(const std::string& utf8)
{
    std::string field = "\"";
    for (char c : utf8) {
        if (c == '"')
            field += '"';
        field += c;
    }
    return field + "\"";
}

std::string PlainTsv(const std::string& utf8)
{
    std::string field = utf8;
    for (char& c : field)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return field;
}

}  // namespace

bool IsPlainNumber(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!(c >= '0' && c <= '9') && c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E')
            return false;
    char* end = nullptr;
    double value = strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

std::string FormatDelimited(const Sheet& sheet, Format format, bool byteOrderMark)
{
    const char separator = format == Format::Csv ? ',' : '\t';
    std::string out = byteOrderMark ? kByteOrderMark : "";
    if (sheet.Columns() == 0)
        return out;
    for (unsigned row = 0; row < sheet.Rows(); ++row) {
        for (unsigned column = 0; column < sheet.Columns(); ++column) {
            if (column > 0)
                out += separator;
            CellKind kind = sheet.Kind(row, column);
            if (kind == CellKind::Empty)
                continue;
            std::string text = sheet.Text(row, column);
            if (kind == CellKind::Number && IsPlainNumber(text)) {
                out += text;
                continue;
            }
            std::string utf8 = AnsiToUtf8(text);
            out += format == Format::Csv ? QuotedCsv(utf8) : PlainTsv(utf8);
        }
        out += kLineEnd;
    }
    return out;
}

}  // namespace host
