// The calling order is the library's: MakeRangeFromView, then on 0 GetViewEntry, then
// TermTessik whatever happened (a failed GetViewEntry leaves a partial table to free).
// Once the cells are copied, the host may start writing them while TermTessik frees the
// library's blocks (one a cell), still on this thread.
#include <windows.h>

#include "celltable.h"
#include "host/hostlimits.h"
#include "host/registrykey.h"
#include "host/text.h"
#include "import.h"
#include "openstatus.h"

namespace host {

namespace {

// The smaller row limit, when the spreadsheet's own key exists.
constexpr unsigned kMaxRowsWithSpreadsheetKey = TESSIK_MAX_ROWS_LIMITED;
constexpr const wchar_t* kSpreadsheetKey = L"" TESSIK_ROW_LIMIT_KEY;

class TermGuard {
public:
    explicit TermGuard(TermTessikProc term) : term_(term) {}
    ~TermGuard() { term_(); }
    TermGuard(const TermGuard&) = delete;
    TermGuard& operator=(const TermGuard&) = delete;

private:
    TermTessikProc term_;
};

bool CheckName(const wchar_t* what, const std::wstring& wide, std::string* ansi, std::wstring* error)
{
    if (!WideToAnsi(wide, ansi)) {
        *error = std::wstring(what) + L" \"" + wide + L"\" has characters that the ANSI code page cannot hold";
        return false;
    }
    if (ansi->size() > kMaxNameBytes) {
        *error = std::wstring(what) + L" is too long: " + std::to_wstring(ansi->size()) + L" bytes, limit " +
                 std::to_wstring(kMaxNameBytes);
        return false;
    }
    return true;
}

std::wstring Quoted(const std::string& ansi) { return L"\"" + AnsiToWide(ansi) + L"\""; }

std::wstring DatabaseName(const ImportRequest& request)
{
    if (request.server.empty())
        return L"local file " + Quoted(request.file);
    return L"file " + Quoted(request.file) + L" on server " + Quoted(request.server);
}

}  // namespace

// What a result code of either call means, worded for the user. A database that
// MakeRangeFromView cannot open is asked about through the client library: a missing
// file, an unlisted server and a damaged file each need another remedy. Every result
// of the table has its case: one without fails the build.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
int ExplainResult(int result, bool building, const ImportLibraries& libraries, const ImportRequest& request,
                  std::wstring* error)
{
    const std::wstring view = L"the view " + Quoted(request.view);
    const bool known = result >= 0 && result < TESSIK_RESULT_COUNT;
    switch (known ? static_cast<TessikResult>(result) : TESSIK_RESULT_COUNT) {
    case TESSIK_OK:
    case TESSIK_RESULT_COUNT:
        break;
    case TESSIK_RANGE_TOO_LARGE:
        *error = L"the range is too large: more than " + std::to_wstring(kMaxColumns) +
                 L" columns or more than " + std::to_wstring(RowLimit()) + L" rows (title row included)";
        return ResultExitCode(TESSIK_RANGE_TOO_LARGE);
    case TESSIK_CANNOT_OPEN:
        *error = L"database cannot be opened: " + DatabaseName(request) +
                 (building ? L" (is it there, and is its server listed in the client's tamby.ini?)"
                           : L": " + WhyDatabaseCannotOpen(libraries.client, request.server, request.file));
        return ResultExitCode(TESSIK_CANNOT_OPEN);
    case TESSIK_NO_VIEW:
        *error = building ? view + L" is no longer found in " + DatabaseName(request)
                          : L"no view named " + Quoted(request.view) + L" in " + DatabaseName(request);
        return ResultExitCode(TESSIK_NO_VIEW);
    case TESSIK_NO_ENTRIES:
        if (!building) {
            *error = view + L" has no entries";
            return ResultExitCode(TESSIK_NO_ENTRIES);
        }
        break;
    case TESSIK_FAILED:
        *error = building ? view + L" could not be read: its entries cannot be read or converted, or it has "
                                   L"more entries than when it was counted"
                          : view + L" could not be read: the client could not start, or the view's design or "
                                   L"index cannot be read";
        return ResultExitCode(TESSIK_FAILED);
    }
    *error = std::wstring(building ? L"GetViewEntry" : L"MakeRangeFromView") + L" returned an unknown result " +
             std::to_wstring(result);
    return kExitBadResult;
}
#pragma GCC diagnostic pop

bool MakeImportRequest(const std::wstring& server, const std::wstring& file, const std::wstring& view,
                       ImportRequest* request, std::wstring* error)
{
    return CheckName(L"the server name", server, &request->server, error) &&
           CheckName(L"the file name", file, &request->file, error) &&
           CheckName(L"the view name", view, &request->view, error);
}

unsigned RowLimit()
{
    RegistryKey key(HKEY_LOCAL_MACHINE, kSpreadsheetKey);
    return key.IsOpen() ? kMaxRowsWithSpreadsheetKey : kMaxRows;
}

int ImportView(const ImportLibraries& libraries, const ImportRequest& request, Sheet* sheet,
               const std::function<void()>& taken, std::wstring* error)
{
    TermGuard term(libraries.termTessik);
    DWORD columns = 0;
    DWORD rows = 0;
    int result = libraries.makeRangeFromView(request.server.c_str(), request.file.c_str(), request.view.c_str(),
                                             &columns, &rows);
    if (result != TESSIK_OK)
        return ExplainResult(result, false, libraries, request, error);
    ViewCellTable* table = nullptr;
    result = libraries.getViewEntry(&table);
    if (result != TESSIK_OK)
        return ExplainResult(result, true, libraries, request, error);
    if (!ReadCellTable(table, rows, columns, sheet, error))
        return kExitBadResult;
    taken();
    return kExitOk;
}

}  // namespace host
