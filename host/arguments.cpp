// Table-driven parsing: each option names the commands that take it.
#include "host/arguments.h"
#include "host/hostlimits.h"

namespace host {

namespace {

enum CommandMask : unsigned { kInstall = 1, kPick = 2, kImport = 4, kBrowse = 8 };

struct CommandName {
    const wchar_t* name;
    Command command;
    unsigned mask;
};

const CommandName kCommands[] = {
    {L"install-client", Command::InstallClient, kInstall},
    {L"pick", Command::Pick, kPick},
    {L"import", Command::Import, kImport},
    {L"browse", Command::Browse, kBrowse},
    {L"help", Command::Help, 0},
    {L"--help", Command::Help, 0},
    {L"-h", Command::Help, 0},
    {L"--version", Command::Version, 0},
};

// An option with a value goes into a text (once) or a list (any number of times).
struct ValueOption {
    const wchar_t* name;
    unsigned commands;
    std::wstring Arguments::*text;
    bool Arguments::*given;
    std::vector<std::wstring> Arguments::*list;
    bool mayBeEmpty;
};

const ValueOption kValueOptions[] = {
    {L"--version", kInstall, &Arguments::version, nullptr, nullptr, false},
    {L"--server", kInstall, nullptr, nullptr, &Arguments::servers, false},
    {L"--server", kImport, &Arguments::server, nullptr, nullptr, true},
    {L"--file", kImport, &Arguments::file, &Arguments::haveFile, nullptr, false},
    {L"--view", kImport | kBrowse, &Arguments::view, &Arguments::haveView, nullptr, false},
    {L"--csv", kImport | kBrowse, &Arguments::output, nullptr, nullptr, false},
    {L"--xlsx", kImport | kBrowse, &Arguments::workbook, nullptr, nullptr, false},
};

struct FlagOption {
    const wchar_t* name;
    unsigned commands;
    bool Arguments::*flag;
};

const FlagOption kFlagOptions[] = {
    {L"--tsv", kImport | kBrowse, &Arguments::tsv},
    {L"--unattended", kPick | kImport | kBrowse, &Arguments::unattended},
};

const wchar_t kUsage[] =
    L"usage:\n"
    L"  sheethost install-client DIR [--version V] [--server NAME[=FOLDER]]...\n"
    L"      install the replacement Tamby client into DIR and register it (version 9.0\n"
    L"      unless given); each --server lists a server whose databases lie in FOLDER\n"
    L"      (default DIR\\servers\\NAME)\n"
    L"  sheethost pick [--unattended]\n"
    L"      let the user choose a database of the client's workspace; print it\n"
    L"  sheethost import [--server S] --file F --view V [--xlsx OUT] [--csv OUT] [--tsv]\n"
    L"                   [--unattended]\n"
    L"      import view V of database F (on server S; none for a local database)\n"
    L"      and show it as a table; --xlsx writes it to OUT as a workbook, which a\n"
    L"      spreadsheet opens with every cell's type and text as imported; --csv\n"
    L"      writes it to OUT as CSV (UTF-8), with --tsv as TSV; --tsv without --csv\n"
    L"      prints TSV instead of the table\n"
    L"  sheethost browse --view V [--xlsx OUT] [--csv OUT] [--tsv] [--unattended]\n"
    L"      pick, then import view V of the chosen database\n"
    L"  sheethost --version\n"
    L"      print the version\n"
    L"  --unattended answers the browse dialog with the database it selects on opening\n"
    L"  and OK, and prints every message box to standard error and closes it.\n"
    L"exit codes: 0 done, 1 no database chosen, 2 bad arguments, 3 a library or the\n"
    L"  client is missing, 4 the output file cannot be written, 10 range too large,\n"
    L"  11 database cannot be opened, 12 no such view, 13 view has no entries,\n"
    L"  14 import failed, 15 unexpected result from the library\n";

bool Refuse(std::wstring* error, const std::wstring& text)
{
    *error = text;
    return false;
}

}  // namespace

const wchar_t* UsageText() { return kUsage; }

bool ParseArguments(const std::vector<std::wstring>& argv, Arguments* arguments, std::wstring* error)
{
    *arguments = Arguments();
    if (argv.empty())
        return Refuse(error, L"no command given");
    unsigned mask = 0;
    for (const CommandName& command : kCommands)
        if (argv[0] == command.name) {
            arguments->command = command.command;
            mask = command.mask;
        }
    if (arguments->command == Command::None)
        return Refuse(error, L"unknown command \"" + argv[0] + L"\"");
    if (arguments->command == Command::Help || arguments->command == Command::Version)
        return true;

    bool haveDirectory = false;
    bool seen[sizeof kValueOptions / sizeof kValueOptions[0]] = {};
    for (size_t i = 1; i < argv.size(); ++i) {
        const std::wstring& word = argv[i];
        bool matched = false;
        for (const FlagOption& option : kFlagOptions) {
            if (word != option.name || !(option.commands & mask))
                continue;
            if (arguments->*option.flag)
                return Refuse(error, word + L" is given twice");
            arguments->*option.flag = true;
            matched = true;
        }
        for (const ValueOption& option : kValueOptions) {
            if (matched || word != option.name || !(option.commands & mask))
                continue;
            matched = true;
            if (i + 1 >= argv.size() || argv[i + 1].compare(0, 2, L"--") == 0)
                return Refuse(error, word + L" needs a value");
            const std::wstring& value = argv[++i];
            if (value.empty() && !option.mayBeEmpty)
                return Refuse(error, word + L" needs a value that is not empty");
            if (option.list) {
                (arguments->*option.list).push_back(value);
                continue;
            }
            size_t index = static_cast<size_t>(&option - kValueOptions);
            if (seen[index])
                return Refuse(error, word + L" is given twice");
            seen[index] = true;
            arguments->*option.text = value;
            if (option.given)
                arguments->*option.given = true;
        }
        if (matched)
            continue;
        if (word.compare(0, 1, L"-") == 0 && word.size() > 1)
            return Refuse(error, L"unknown option \"" + word + L"\" for " + argv[0]);
        if (arguments->command == Command::InstallClient && !haveDirectory) {
            if (word.empty())
                return Refuse(error, L"the folder to install into is empty");
            arguments->directory = word;
            haveDirectory = true;
            continue;
        }
        return Refuse(error, L"unexpected argument \"" + word + L"\"");
    }

    switch (arguments->command) {
    case Command::InstallClient:
        if (!haveDirectory)
            return Refuse(error, L"install-client needs the folder to install into");
        if (arguments->version.empty())
            arguments->version = kDefaultClientVersion;
        break;
    case Command::Import:
        if (!arguments->haveFile)
            return Refuse(error, L"import needs --file");
        if (!arguments->haveView)
            return Refuse(error, L"import needs --view");
        break;
    case Command::Browse:
        if (!arguments->haveView)
            return Refuse(error, L"browse needs --view");
        break;
    default:
        break;
    }
    return true;
}

}  // namespace host
