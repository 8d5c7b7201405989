// views: the views of one database, through the installed client library. A database
// that cannot be opened is worded and ended as an import's.
#include "commands.h"
#include "console.h"
#include "host/calls/import.h"
#include "host/calls/viewlist.h"
#include "hostlimits.h"
#include "text.h"

namespace host {

// Prints a database's views to the output stream, one a line with their aliases. It checks the
// request, loads the client library and lists the views in that order, and a failed step prints
// its error and returns an exit code without printing a list.
int RunViews(const Arguments& arguments)
{
    ImportRequest request;
    std::wstring error;
    if (!MakeImportRequest(arguments.server, arguments.file, L"", &request, &error)) {
        PrintError(error);
        return kExitUsage;
    }
    ImportLibraries libraries;
    if (!LoadImport(&libraries, &error)) {
        PrintError(error);
        return kExitSetup;
    }
    std::vector<ViewListing> views;
    int exitCode = kExitOk;
    switch (ListViews(libraries.client, request.server, request.file, &views, &error)) {
    case ViewListResult::CannotOpen:
        exitCode = ExplainResult(TESSIK_CANNOT_OPEN, false, libraries, request, &error);
        break;
    case ViewListResult::Missing:
        exitCode = kExitSetup;
        break;
    case ViewListResult::Failed:
        exitCode = ResultExitCode(TESSIK_FAILED);
        break;
    case ViewListResult::Listed:
        break;
    }
    // The failing cases above meet here, so the error is printed in one place.
    if (exitCode != kExitOk) {
        PrintError(error);
        return exitCode;
    }
    std::wstring text;
    for (const ViewListing& view : views) {
        text += AnsiToWide(view.name);
        // The first alias opens the bracket and later ones follow a comma: "V  (alias A, B)".
        for (size_t i = 0; i < view.aliases.size(); ++i)
            text += (i == 0 ? L"  (alias " : L", ") + AnsiToWide(view.aliases[i]);
        text += view.aliases.empty() ? L"\n" : L")\n";
    }
    // Having no views is no failure: the notice goes out through PrintError and the exit code
    // stays kExitOk.
    if (views.empty())
        PrintError(L"the database has no views");
    Print(Stream::Out, text);
    return kExitOk;
}

}  // namespace host
