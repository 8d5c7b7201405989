// CSV quotes every label and leaves numbers bare. Quoting keeps a label's text whole
// (separators, quotes and line breaks inside it), not its type: a spreadsheet that
// opens the file still retypes "007" or "2026/12/22" unless told to take the column as
// text. TSV has no quoting, so tabs and line breaks inside a label become blanks.
#include "delimited.h"
#include "rowblocks.h"
#include "utf8row.h"

namespace host {

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";
const char kLineEnd[] = "\r\n";

void QuotedCsv(std::string_view utf8, Output* out)
{
    out->Put('"');
    size_t start = 0;
    for (size_t quote = utf8.find('"'); quote != std::string_view::npos; quote = utf8.find('"', quote + 1)) {
        out->Write(utf8.substr(start, quote + 1 - start));
        start = quote;  // the quote is written twice
    }
    out->Write(utf8.substr(start));
    out->Put('"');
}

void PlainTsv(std::string_view utf8, Output* out)
{
    for (char c : utf8)
        out->Put(c == '\t' || c == '\r' || c == '\n' ? ' ' : c);
}

}  // namespace

bool WriteDelimited(const Sheet& sheet, Format format, bool byteOrderMark, Output* out)
{
    const char separator = format == Format::Csv ? ',' : '\t';
    if (byteOrderMark)
        out->Write(kByteOrderMark, sizeof kByteOrderMark - 1);
    if (sheet.Columns() == 0)
        return true;
    auto rows = [&](unsigned first, unsigned end, Output* block) {
        Utf8Row texts;
        for (unsigned row = first; row < end; ++row) {
            if (!texts.Convert(sheet, row))
                return false;
            for (unsigned column = 0; column < sheet.Columns(); ++column) {
                if (column > 0)
                    block->Put(separator);
                switch (sheet.WrittenKind(row, column)) {
                case CellKind::Empty:
                    break;
                case CellKind::Number:
                    block->Write(texts.Text(column));
                    break;
                case CellKind::Label:
                    if (format == Format::Csv)
                        QuotedCsv(texts.Text(column), block);
                    else
                        PlainTsv(texts.Text(column), block);
                    break;
                }
            }
            block->Write(kLineEnd, sizeof kLineEnd - 1);
        }
        return true;
    };
    return WriteRowBlocks(sheet.Rows(), sheet.Columns(), rows, out);
}

std::string FormatDelimited(const Sheet& sheet, Format format, bool byteOrderMark)
{
    std::string text;
    {
        StringOutput out(&text);
        WriteDelimited(sheet, format, byteOrderMark, &out);
    }
    return text;
}

}  // namespace host
