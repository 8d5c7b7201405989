// Table-driven parsing: each option names the commands that take it.
#include "arguments.h"

#include <iterator>
#include <vector>

#include "host/writers/outputwriters.h"
#include "hostlimits.h"
#include "paths.h"

namespace host {

namespace {

// The client version install-client registers unless told another.
constexpr const wchar_t* kDefaultClientVersion = L"9.0";

enum CommandMask : unsigned { kInstall = 1, kPick = 2, kImport = 4, kBrowse = 8, kViews = 16 };
// The commands that take every output option of the writers' table, and --unattended.
constexpr unsigned kWritingCommands = kImport | kBrowse;
constexpr unsigned kUnattendedCommands = kPick | kImport | kBrowse;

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
    // Null when nothing needs to know whether the option appeared.
    bool Arguments::*given;
    // When set, the value is appended here and text and given are not used, so they may be null.
    std::vector<std::wstring> Arguments::*list;
    bool mayBeEmpty;
};

const ValueOption kValueOptions[] = {
    {L"--version", kInstall, &Arguments::version, nullptr, nullptr, false},
    {L"--server", kInstall, nullptr, nullptr, &Arguments::servers, false},
    {L"--server", kImport | kViews, &Arguments::server, nullptr, nullptr, true},
    {L"--file", kImport | kViews, &Arguments::file, &Arguments::haveFile, nullptr, false},
    {L"--view", kImport | kBrowse, &Arguments::view, &Arguments::haveView, nullptr, false},
};

struct FlagOption {
    const wchar_t* name;
    unsigned commands;
    bool Arguments::*flag;
};

const FlagOption kFlagOptions[] = {
    {L"--tsv", kImport | kBrowse, &Arguments::tsv},
    {L"--unattended", kUnattendedCommands, &Arguments::unattended},
    {L"--samples", kInstall, &Arguments::samples},
};

// The usage text: a part for each command, then what every command shares. The help
// wraps it at kHelpWidth. A command that writes outputs has the writers' options after
// its synopsis and before moreOptions.
const struct {
    Command command;
    const wchar_t* synopsis;
    const wchar_t* moreOptions;
    const wchar_t* description;
    bool describesOutputs;  // each output option's words follow the description
} kCommandUsage[] = {
    {Command::InstallClient, L"sheethost install-client DIR [--version V] [--server NAME[=FOLDER]]... [--samples]",
     L"",
     L"install the replacement Tamby client into DIR and register it as version V (a number such as 9.0, the "
     L"default); each --server lists a server whose databases lie in FOLDER (default DIR\\servers\\NAME; a "
     L"relative FOLDER is taken from the current folder); --samples adds the sample workspace of "
     L"samples\\manifest.txt beside the programs: its servers and every database and the workspace, built with "
     L"tambymkdb",
     false},
    {Command::Pick, L"sheethost pick [--unattended]", L"",
     L"let the user choose a database of the client's workspace; print it", false},
    {Command::Import, L"sheethost import [--server S] --file F --view V", L"[--tsv] [--unattended]",
     L"import view V of database F (on server S; none for a local database) and show it as a table", true},
    {Command::Browse, L"sheethost browse --view V", L"[--tsv] [--unattended]",
     L"pick, then import view V of the chosen database", false},
    {Command::Views, L"sheethost views [--server S] --file F", L"",
     L"list the views of database F (on server S), each with its aliases, in the database's order: the names "
     L"that --view takes",
     false},
    {Command::Version, L"sheethost --version", L"", L"print the version", false},
};
// What the output options name in the usage text.
constexpr const wchar_t* kOutputPlaceholder = L"OUT";

const wchar_t kUnattendedUsage[] =
    L"--unattended answers the browse dialog with the database it selects on opening and OK, and prints every "
    L"message box to standard error and closes it; where no one can see a window (Wine's null graphics driver, or "
    L"none) that is done anyway.";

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

// The words of text between spaces; a space within brackets does not part two words.
std::vector<std::wstring> Words(const std::wstring& text)
{
    std::vector<std::wstring> words;
    std::wstring word;
    int depth = 0;
    for (wchar_t c : text) {
        if (c == L' ' && depth == 0) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            continue;
        }
        depth += c == L'[' ? 1 : c == L']' ? -1 : 0;
        word += c;
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// The words in lines of at most kHelpWidth (a longer word stands alone), the first line
// begun with first, the others with next.
std::wstring Wrap(const std::vector<std::wstring>& words, const std::wstring& first, const std::wstring& next)
{
    std::wstring text;
    std::wstring line = first;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0 && line.size() + 1 + words[i].size() > kHelpWidth) {
            text += line + L"\n";
            line = next + words[i];
            continue;
        }
        line += (i > 0 ? L" " : L"") + words[i];
    }
    return text + line + L"\n";
}

unsigned MaskOf(Command command)
{
    for (const CommandName& named : kCommands)
        if (named.command == command)
            return named.mask;
    return 0;
}

// A command's part of the usage: its synopsis, continued under its first option, and
// what it does, six spaces in.
template <typename Usage>
std::wstring CommandUsageText(const Usage& usage)
{
    const bool writes = (MaskOf(usage.command) & kWritingCommands) != 0;
    std::vector<std::wstring> synopsis = Words(usage.synopsis);
    std::wstring description = usage.description;
    for (const OutputWriter& writer : OutputWriters()) {
        if (writes)
            synopsis.push_back(std::wstring(L"[") + writer.option + L" " + kOutputPlaceholder + L"]");
        if (usage.describesOutputs)
            description += std::wstring(L"; ") + writer.option + L" " + writer.usage;
    }
    for (const std::wstring& word : Words(usage.moreOptions))
        synopsis.push_back(word);
    size_t under = 2 + synopsis[0].size() + 1 + (synopsis.size() > 1 ? synopsis[1].size() + 1 : 0);
    return Wrap(synopsis, L"  ", std::wstring(under, L' ')) + Wrap(Words(description), L"      ", L"      ");
}

// "exit codes: 0 done, 1 ...", wrapped between codes, continued two spaces in.
std::wstring ExitCodesText()
{
    std::vector<ExitCodeWords> all(std::begin(kOwnExitCodes), std::end(kOwnExitCodes));
    for (const ExitCodeWords& result : kResultExitCodes)
        if (result.code != kExitOk)
            all.push_back(result);
    all.push_back(kLastExitCode);
    std::vector<std::wstring> words = {L"exit codes:"};
    for (size_t i = 0; i < all.size(); ++i)
        words.push_back(std::to_wstring(all[i].code) + L" " + all[i].words + (i + 1 < all.size() ? L"," : L""));
    return Wrap(words, L"", L"  ");
}

const wchar_t kStandardOutput[] = L"-";

const CommandName* FindCommand(const std::wstring& word)
{
    for (const CommandName& command : kCommands)
        if (word == command.name)
            return &command;
    return nullptr;
}

// Returns false so that a caller can store the message and fail in one statement.
bool Refuse(std::wstring* error, const std::wstring& text)
{
    *error = text;
    return false;
}

// The value after the option at argv[*i]; *i is then the value's index.
bool TakeValue(const std::vector<std::wstring>& argv, size_t* i, bool mayBeEmpty, std::wstring* value,
               std::wstring* error)
{
    const std::wstring& option = argv[*i];
    if (*i + 1 >= argv.size() || argv[*i + 1].compare(0, 2, L"--") == 0)
        return Refuse(error, option + L" needs a value");
    *value = argv[++*i];
    if (value->empty() && !mayBeEmpty)
        return Refuse(error, option + L" needs a value that is not empty");
    return true;
}

// Two outputs to one file would leave only one of them.
bool SameOutput(const std::wstring& a, const std::wstring& b)
{
    if (a == kStandardOutput || b == kStandardOutput)
        return a == b;
    return SameFile(a, b);
}

// Each output where it can go, and in a file of its own.
bool CheckOutputs(const std::vector<std::wstring>& outputs, std::wstring* error)
{
    const std::vector<OutputWriter>& writers = OutputWriters();
    for (size_t w = 0; w < writers.size(); ++w)
        if (writers[w].fileOnly && outputs[w] == kStandardOutput)
            return Refuse(error, std::wstring(writers[w].option) + L" needs a file: " + writers[w].fileOnly +
                                     L" does not go to standard output");
    for (size_t a = 0; a < writers.size(); ++a)
        for (size_t b = a + 1; b < writers.size(); ++b)
            if (!outputs[a].empty() && !outputs[b].empty() && SameOutput(outputs[a], outputs[b]))
                return Refuse(error, std::wstring(writers[a].option) + L" and " + writers[b].option +
                                         L" name the same file, " + outputs[a] + L": each needs a file of its own");
    return true;
}

}  // namespace

std::wstring UsageText(Command command)
{
    std::wstring text = L"usage:\n";
    const bool all = command == Command::None || command == Command::Help;
    for (const auto& part : kCommandUsage)
        if (all || part.command == command)
            text += CommandUsageText(part);
    if (all || (MaskOf(command) & kUnattendedCommands))
        text += Wrap(Words(kUnattendedUsage), L"  ", L"  ");
    return text + ExitCodesText();
}

bool WritesToStandardOutput(const std::wstring& output) { return output == kStandardOutput; }

bool WritesToStandardOutput(const Arguments& arguments)
{
    for (const std::wstring& output : arguments.outputs)
        if (WritesToStandardOutput(output))
            return true;
    return false;
}

std::wstring OutputOf(const Arguments& arguments, const std::wstring& option)
{
    const std::vector<OutputWriter>& writers = OutputWriters();
    for (size_t w = 0; w < writers.size() && w < arguments.outputs.size(); ++w)
        if (option == writers[w].option)
            return arguments.outputs[w];
    return std::wstring();
}

bool ParseArguments(const std::vector<std::wstring>& argv, Arguments* arguments, std::wstring* error)
{
    *arguments = Arguments();
    const std::vector<OutputWriter>& writers = OutputWriters();
    arguments->outputs.resize(writers.size());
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
            std::wstring value;
            if (!TakeValue(argv, &i, option.mayBeEmpty, &value, error))
                return false;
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
        for (size_t w = 0; w < writers.size() && (mask & kWritingCommands); ++w) {
            if (matched || word != writers[w].option)
                continue;
            matched = true;
            std::wstring value;
            if (!TakeValue(argv, &i, false, &value, error))
                return false;
            if (!arguments->outputs[w].empty())
                return Refuse(error, word + L" is given twice");
            arguments->outputs[w] = value;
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
        if (!CheckOutputs(arguments->outputs, error))
            return false;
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
