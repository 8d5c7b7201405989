// The table of output writers.
#include "outputwriters.h"

#include "host/arguments.h"
#include "host/writers/delimited.h"
#include "host/writers/workbook.h"

namespace host {

// Holds the table of output formats, built on the first call and shared by later ones. The lambdas
// capture nothing, as they are stored as plain function pointers, so what they need reaches them
// through their parameters.
const std::vector<OutputWriter>& OutputWriters()
{
    static const std::vector<OutputWriter> writers = {
        {kCsvOption,
         [](const Arguments& arguments) { return arguments.tsv ? L"TSV, UTF-8" : L"CSV, UTF-8"; },
         nullptr,
         L"writes it to OUT as CSV (UTF-8), with --tsv as TSV, and to standard output instead of the table when "
         L"OUT is -; --tsv without --csv prints TSV instead of the table",
         [](const WriteSource& source, Output* out, std::wstring* why) {
             // WriteDelimited returns only true or false, so the reason is worded here; the true
             // asks for a byte order mark.
             if (WriteDelimited(source.sheet, source.arguments.tsv ? Format::Tsv : Format::Csv, true, out))
                 return true;
             *why = L"the range's text cannot be converted to UTF-8";
             return false;
         }},
        {L"--xlsx",
         [](const Arguments&) { return L"workbook"; },
         L"a workbook",
         L"writes it to OUT as a workbook, which a spreadsheet opens with every cell's type and text as imported",
         [](const WriteSource& source, Output* out, std::wstring* why) {
             // WriteWorkbook is handed why itself, so no reason is added here.
             return WriteWorkbook(source.sheet, source.view, out, why);
         }},
    };
    return writers;
}

}  // namespace host
