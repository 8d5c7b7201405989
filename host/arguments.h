// The host's command line: a command and its options, checked against a table of
// which command takes which option.
#ifndef HOST_ARGUMENTS_H
#define HOST_ARGUMENTS_H

#include <string>
#include <vector>

namespace host {

enum class Command { None, Help, Version, InstallClient, Pick, Import, Browse };

struct Arguments {
    Command command = Command::None;
    std::wstring directory;                  // install-client DIR
    std::wstring version;                    // install-client --version
    std::vector<std::wstring> servers;       // install-client --server NAME[=FOLDER]
    std::wstring server;                     // import --server (empty: a local database)
    std::wstring file;                       // import --file
    std::wstring view;                       // import, browse --view
    std::wstring output;                     // import, browse --csv OUT
    std::wstring workbook;                   // import, browse --xlsx OUT
    bool haveFile = false;
    bool haveView = false;
    bool tsv = false;
    bool unattended = false;
};

// argv without the program name. On failure error says what is wrong.
bool ParseArguments(const std::vector<std::wstring>& argv, Arguments* arguments, std::wstring* error);

// The usage text printed by help and after a usage error.
const wchar_t* UsageText();

}  // namespace host

#endif
