// One whole import as a host makes it (MakeRangeFromView, GetViewEntry when that gave
// 0, TermTessik), checked at every step: results among the documented codes, a cell
// table of the reported size whose every cell is a block of Tessik's own of at most
// 512 bytes, nothing held by the client library after each export, no block of
// Tessik's left after TermTessik, and no message box.
#ifndef TESTS_ROBUSTNESS_IMPORTCHECK_H
#define TESTS_ROBUSTNESS_IMPORTCHECK_H

#include <windows.h>

#include <string>

#include "report.h"
#include "tessik/tessik.h"
#include "watch.h"

namespace robust {

struct ImportArguments {
    const char* server = "";
    const char* file = "";
    const char* view = "";
    bool nullColumns = false;
    bool nullRows = false;
    bool nullTable = false;
};

struct ImportOutcome {
    int make = -1;
    int get = -1;  // -1 when GetViewEntry was not called
    DWORD columns = 0;
    DWORD rows = 0;
    unsigned long faults = 0;  // injected faults that fired during the import
    size_t boxes = 0;          // message boxes caught (the long-cell warning)
    std::string firstCell;     // the cell of row 2, column 1, when there is one
};

class ImportChecker {
public:
    // Watches Tessik's blocks and its client library; false when it cannot.
    bool Start();
    const ClientWatch& Client() const { return client; }
    // Blocks the client library allocated for itself and still has: its maps keep
    // their room from one import to the next, so only many imports tell a leak.
    size_t ClientOwnBlocks() const { return ModuleBlocks::Live(client.Module()); }
    HMODULE Tessik() const { return tessik; }

    // failCall: the call number of an injected call fault (0 for none); when it was a
    // release that the library refused, the object it kept is not a leak.
    ImportOutcome Run(const ImportArguments& arguments, Report& report, DWORD failCall = 0,
                      bool boxesAllowed = false);
    // Between the two exports (a file replaced, a fault set), then on with the rest.
    ImportOutcome Run(const ImportArguments& arguments, Report& report, void (*between)(void*), void* context);

private:
    ImportOutcome Walk(const ImportArguments& arguments, Report& report, DWORD failCall, bool boxesAllowed,
                       void (*between)(void*), void* context);
    void CheckHeld(const char* after, Report& report, DWORD failCall, TAMBY_DIAGNOSTICS* base);
    void CheckTable(const ViewCellTable* table, const ImportOutcome& outcome, Report& report);

    HMODULE tessik = nullptr;
    ClientWatch client;
};

}  // namespace robust

#endif
