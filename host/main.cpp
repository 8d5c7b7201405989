// sheethost: a sample spreadsheet host for Corvane.dll and Tessik.dll.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "console.h"
#include "host/installer/install.h"
#include "hostlimits.h"
#include "tamby_version.h"

namespace {

// The command line as the user typed it, in UTF-16, so no name is bent to ANSI early.
std::vector<std::wstring> CommandLineWords()
{
    std::vector<std::wstring> words;
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return words;
    for (int i = 1; i < count; ++i)
        words.push_back(argv[i]);
    LocalFree(argv);
    return words;
}

}  // namespace

int main()
{
    using namespace host;
    Arguments arguments;
    std::wstring error;
    if (!ParseArguments(CommandLineWords(), &arguments, &error)) {
        PrintError(error);
        PrintError(L"for the commands and their options: sheethost help");
        return kExitUsage;
    }
    switch (arguments.command) {
    case Command::InstallClient:
        return InstallClient(arguments);
    case Command::Pick:
        return RunPick(arguments);
    case Command::Import:
        return RunImport(arguments);
    case Command::Browse:
        return RunBrowse(arguments);
    case Command::Views:
        return RunViews(arguments);
    case Command::Version:
        Print(Stream::Out, L"sheethost " TAMBY_VERSION_TEXT L"\n");
        return kExitOk;
    default:
        Print(Stream::Out, UsageText(arguments.helpFor));
        return kExitOk;
    }
}
