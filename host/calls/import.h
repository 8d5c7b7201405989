// One import through Tessik: MakeRangeFromView, GetViewEntry, the cells copied into a
// Sheet, and TermTessik on every path. Each result code becomes a message and an exit code.
#ifndef HOST_IMPORT_H
#define HOST_IMPORT_H

#include <functional>
#include <string>

#include "host/sheet.h"
#include "libraries.h"

namespace host {

struct ImportRequest {
    std::string server;  // ANSI, empty for a local database
    std::string file;
    std::string view;
};

// Converts and checks what the user gave: ANSI forms of at most 256 bytes each.
bool MakeImportRequest(const std::wstring& server, const std::wstring& file, const std::wstring& view,
                       ImportRequest* request, std::wstring* error);

// Returns the exit code; error says what failed. On kExitOk the sheet holds the range.
// TermTessik has run on every path before it returns; taken runs first, as soon as the
// sheet holds its copy of the cells, so that the caller can start writing it on other
// threads while TermTessik frees the library's cells.
int ImportView(const ImportLibraries& libraries, const ImportRequest& request, Sheet* sheet,
               const std::function<void()>& taken, std::wstring* error);

// What a result code of MakeRangeFromView (building false) or GetViewEntry (true)
// means, into error; returns its exit code.
int ExplainResult(int result, bool building, const ImportLibraries& libraries, const ImportRequest& request,
                  std::wstring* error);

// The row limit MakeRangeFromView applies on this machine.
unsigned RowLimit();

}  // namespace host

#endif
