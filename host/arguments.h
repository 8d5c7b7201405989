// The host's command line: a command and its options, checked against a table of
// which command takes which option.
#ifndef HOST_ARGUMENTS_H
#define HOST_ARGUMENTS_H

#include <string>
#include <vector>

namespace host {

enum class Command { None, Help, Version, InstallClient, Pick, Import, Browse, Views };

struct Arguments {
    Command command = Command::None;
    Command helpFor = Command::None;         // help: the command asked about (None: all)
    std::wstring directory;                  // install-client DIR
    std::wstring version;                    // install-client --version
    std::vector<std::wstring> servers;       // install-client --server NAME[=FOLDER]
    std::wstring server;                     // import, views --server (empty: a local database)
    std::wstring file;                       // import, views --file
    std::wstring view;                       // import, browse --view
    std::wstring output;                     // import, browse --csv OUT ("-": standard output)
    std::wstring workbook;                   // import, browse --xlsx OUT
    bool haveFile = false;
    bool haveView = false;
    bool tsv = false;
    bool unattended = false;
    bool samples = false;                    // install-client --samples
};

// argv without the program name. On failure error says what is wrong.
bool ParseArguments(const std::vector<std::wstring>& argv, Arguments* arguments, std::wstring* error);

// The usage text printed by help: of one command, or of all for None or Help.
std::wstring UsageText(Command command = Command::None);

// --csv - : the CSV (or TSV) goes to standard output in place of the table.
bool WritesToStandardOutput(const std::wstring& output);

}  // namespace host

#endif
