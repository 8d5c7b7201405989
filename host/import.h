// One import through Tessik: MakeRangeFromView, GetViewEntry, the cells copied into a
// Sheet, and TermTessik on every path. Each result code becomes a message and an exit code.
#ifndef HOST_IMPORT_H
#define HOST_IMPORT_H

#include <memory>
#include <string>

#include "host/libraries.h"
#include "host/sheet.h"
#include "host/workers.h"

namespace host {

struct ImportRequest {
    std::string server;  // ANSI, empty for a local database
    std::string file;
    std::string view;
};

// Converts and checks what the user gave: ANSI forms of at most 256 bytes each.
bool MakeImportRequest(const std::wstring& server, const std::wstring& file, const std::wstring& view,
                       ImportRequest* request, std::wstring* error);

// Returns the exit code; error says what failed. On kExitOk the sheet holds the range
// and release runs TermTessik on a thread of its own (the sheet is a copy of the
// cells); the caller joins it, or lets it go, before the library is unloaded or used
// again. On any other result TermTessik has run.
int ImportView(const ImportLibraries& libraries, const ImportRequest& request, Sheet* sheet,
               std::unique_ptr<Worker>* release, std::wstring* error);

// The row limit MakeRangeFromView applies on this machine.
unsigned RowLimit();

}  // namespace host

#endif
