// Table-driven parsing: each option names the commands that take it.
#include "arguments.h"

#include <iterator>
#include <vector>

#include "hostlimits.h"
#include "paths.h"

namespace host {

namespace {

// The client version install-client registers unless told another.
constexpr const wchar_t* kDefaultClientVersion = L"9.0";

enum CommandMask : unsigned { kInstall = 1, kPick = 2, kImport = 4, kBrowse = 8, kViews = 16 };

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
    {L"views", Command::Views, kViews},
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
    {L"--server", kImport | kViews, &Arguments::server, nullptr, nullptr, true},
    {L"--file", kImport | kViews, &Arguments::file, &Arguments::haveFile, nullptr, false},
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
    {L"--samples", kInstall, &Arguments::samples},
};

// The usage text: a part for each command, then what every command shares.
const struct {
    Command command;
    const wchar_t* text;
} kCommandUsage[] = {
    {Command::InstallClient,
     L"  sheethost install-client DIR [--version V] [--server NAME[=FOLDER]]... [--samples]\n"
     L"      install the replacement Tamby client into DIR and register it as version V\n"
     L"      (a number such as 9.0, the default); each --server lists a server whose\n"
     L"      databases lie in FOLDER (default DIR\\servers\\NAME; a relative FOLDER is\n"
     L"      taken from the current folder); --samples adds the sample workspace of\n"
     L"      samples\\manifest.txt beside the programs: its servers and every database\n"
     L"      and the workspace, built with tambymkdb\n"},
    {Command::Pick,
     L"  sheethost pick [--unattended]\n"
     L"      let the user choose a database of the client's workspace; print it\n"},
    {Command::Import,
     L"  sheethost import [--server S] --file F --view V [--xlsx OUT] [--csv OUT] [--tsv]\n"
     L"                   [--unattended]\n"
     L"      import view V of database F (on server S; none for a local database)\n"
     L"      and show it as a table; --xlsx writes it to OUT as a workbook, which a\n"
     L"      spreadsheet opens with every cell's type and text as imported; --csv\n"
     L"      writes it to OUT as CSV (UTF-8), with --tsv as TSV, and to standard output\n"
     L"      instead of the table when OUT is -; --tsv without --csv prints TSV\n"
     L"      instead of the table\n"},
    {Command::Browse,
     L"  sheethost browse --view V [--xlsx OUT] [--csv OUT] [--tsv] [--unattended]\n"
     L"      pick, then import view V of the chosen database\n"},
    {Command::Views,
     L"  sheethost views [--server S] --file F\n"
     L"      list the views of database F (on server S), each with its aliases, in the\n"
     L"      database's order: the names that --view takes\n"},
    {Command::Version,
     L"  sheethost --version\n"
     L"      print the version\n"},
};

const wchar_t kUnattendedUsage[] =
    L"  --unattended answers the browse dialog with the database it selects on opening\n"
    L"  and OK, and prints every message box to standard error and closes it; where no\n"
    L"  one can see a window (Wine's null graphics driver, or none) that is done anyway.\n";

// The exit codes in the help: sheethost's own around those of the import's results.
struct ExitCodeWords {
    int code;
    const wchar_t* words;
};
const ExitCodeWords kOwnExitCodes[] = {
    {kExitOk, L"done"},
    {kExitCancelled, L"no database chosen"},
    {kExitUsage, L"bad arguments"},
    {kExitSetup, L"a library or the client is missing"},
    {kExitOutput, L"the output file cannot be written"},
};
const ExitCodeWords kLastExitCode = {kExitBadResult, L"unexpected result from the library"};
#define RESULT_EXIT_WORDS(name, code, meaning, fromGet, exitCode, words) {exitCode, L"" words},
const ExitCodeWords kResultExitCodes[] = {TESSIK_RESULTS(RESULT_EXIT_WORDS)};
#undef RESULT_EXIT_WORDS
constexpr size_t kHelpWidth = 80;

// "exit codes: 0 done, 1 ...", wrapped at kHelpWidth between codes, continued two
// spaces in.
std::wstring ExitCodesText()
{
    std::vector<ExitCodeWords> all(std::begin(kOwnExitCodes), std::end(kOwnExitCodes));
    for (const ExitCodeWords& result : kResultExitCodes)
        if (result.code != kExitOk)
            all.push_back(result);
    all.push_back(kLastExitCode);
    std::wstring text;
    std::wstring line = L"exit codes:";
    for (size_t i = 0; i < all.size(); ++i) {
        std::wstring item = std::to_wstring(all[i].code) + L" " + all[i].words + (i + 1 < all.size() ? L"," : L"");
        if (line.size() + 1 + item.size() > kHelpWidth) {
            text += line + L"\n";
            line = L" ";
        }
        line += L" " + item;
    }
    return text + line + L"\n";
}

const wchar_t kStandardOutput[] = L"-";

const CommandName* FindCommand(const std::wstring& word)
{
    for (const CommandName& command : kCommands)
        if (word == command.name)
            return &command;
    return nullptr;
}

// Two outputs to one file would leave only one of them.
bool SameOutput(const std::wstring& a, const std::wstring& b)
{
    if (a == kStandardOutput || b == kStandardOutput)
        return a == b;
    std::wstring fullA = FullPath(a), fullB = FullPath(b);
    return SamePath(fullA.empty() ? a : fullA, fullB.empty() ? b : fullB);
}

bool Refuse(std::wstring* error, const std::wstring& text)
{
    *error = text;
    return false;
}

}  // namespace

std::wstring UsageText(Command command)
{
    std::wstring text = L"usage:\n";
    for (const auto& part : kCommandUsage)
        if (command == Command::None || command == Command::Help || part.command == command)
            text += part.text;
    if (command != Command::InstallClient && command != Command::Views)
        text += kUnattendedUsage;
    return text + ExitCodesText();
}

bool WritesToStandardOutput(const std::wstring& output) { return output == kStandardOutput; }

bool ParseArguments(const std::vector<std::wstring>& argv, Arguments* arguments, std::wstring* error)
{
    *arguments = Arguments();
    if (argv.empty())
        return Refuse(error, L"no command given");
    const CommandName* named = FindCommand(argv[0]);
    if (!named)
        return Refuse(error, L"unknown command \"" + argv[0] + L"\"");
    arguments->command = named->command;
    const unsigned mask = named->mask;
    if (arguments->command == Command::Help) {
        // help [COMMAND]: all, or that command's part.
        if (argv.size() > 2)
            return Refuse(error, L"unexpected argument \"" + argv[2] + L"\"");
        if (argv.size() == 1)
            return true;
        const CommandName* about = FindCommand(argv[1]);
        if (!about)
            return Refuse(error, L"no help on \"" + argv[1] + L"\": name a command");
        if (about->command != Command::Help)
            arguments->helpFor = about->command;
        return true;
    }
    if (arguments->command == Command::Version)
        return argv.size() == 1 || Refuse(error, L"--version takes no argument, not \"" + argv[1] + L"\"");
    for (size_t i = 1; i < argv.size(); ++i) {
        const CommandName* asked = FindCommand(argv[i]);
        if (asked && asked->command == Command::Help && argv[i] != L"help") {
            arguments->helpFor = arguments->command;
            arguments->command = Command::Help;
            return true;
        }
    }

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
    case Command::Browse:
        if (arguments->workbook == kStandardOutput)
            return Refuse(error, L"--xlsx needs a file: a workbook does not go to standard output");
        if (!arguments->output.empty() && !arguments->workbook.empty() &&
            SameOutput(arguments->output, arguments->workbook))
            return Refuse(error, L"--csv and --xlsx name the same file, " + arguments->output +
                                     L": each needs a file of its own");
        if (arguments->command == Command::Browse) {
            if (!arguments->haveView)
                return Refuse(error, L"browse needs --view");
            break;
        }
        if (!arguments->haveFile)
            return Refuse(error, L"import needs --file");
        if (!arguments->haveView)
            return Refuse(error, L"import needs --view");
        break;
    case Command::Views:
        if (!arguments->haveFile)
            return Refuse(error, L"views needs --file");
        break;
    default:
        break;
    }
    return true;
}

}  // namespace host
