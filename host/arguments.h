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
    // import, browse: the OUT of each output writer (host/writers/outputwriters.h), in
    // the table's order; empty where not asked for, "-" for standard output.
    std::vector<std::wstring> outputs;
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

// OUT "-": the output goes to standard output in place of the table.
bool WritesToStandardOutput(const std::wstring& output);
// Whether any output of the command line goes to standard output.
bool WritesToStandardOutput(const Arguments& arguments);
// The OUT given to an output option ("--csv"); empty when it was not given.
std::wstring OutputOf(const Arguments& arguments, const std::wstring& option);

}  // namespace host

#endif
