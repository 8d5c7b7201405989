// The formats an import writes its range to, one row each. The output options of the
// command line, their help, the checks that each output has a file of its own and
// replaces no input of the run, and the writing all come from this table: a new format
// is one row and its writer's file.
#ifndef HOST_OUTPUTWRITERS_H
#define HOST_OUTPUTWRITERS_H

#include <string>
#include <vector>

#include "host/output.h"
#include "host/sheet.h"

namespace host {

struct Arguments;

// What a writer is given: the range, the view's name (ANSI) and the command line.
struct WriteSource {
    const Sheet& sheet;
    const std::string& view;
    const Arguments& arguments;
};

struct OutputWriter {
    const wchar_t* option;  // names the output: --csv OUT
    // What "wrote OUT (...)" says was written.
    const wchar_t* (*what)(const Arguments& arguments);
    // Null where OUT "-" is standard output; else what cannot go there ("a workbook").
    const wchar_t* fileOnly;
    // The help's words after the option.
    const wchar_t* usage;
    // False on failure, with why (left empty where the system's last error says it).
    bool (*write)(const WriteSource& source, Output* out, std::wstring* why);
};

// --tsv without it prints TSV in place of the table.
constexpr const wchar_t* kCsvOption = L"--csv";

// In the order the outputs are checked, written and reported.
const std::vector<OutputWriter>& OutputWriters();

}  // namespace host

#endif
