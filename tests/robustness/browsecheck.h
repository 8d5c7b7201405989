// One whole GetDBInfoFromDesktop as a host makes it, the dialog pressed OK (and
// Cancel when it stays open), checked: the documented result, no window left, the
// host's buffers written only within their effective lengths and never ending in half
// a character, and nothing left held by the client library or allocated by Corvane,
// nor GDI objects or windows more than before.
#ifndef TESTS_ROBUSTNESS_BROWSECHECK_H
#define TESTS_ROBUSTNESS_BROWSECHECK_H

#include <windows.h>

#include <string>

#include "report.h"
#include "watch.h"

namespace robust {

struct HostBuffers {
    unsigned long serverLength = 260;
    unsigned long fileLength = 260;
    bool nullServer = false;
    bool nullFile = false;
};

struct BrowseOutcome {
    int result = -1;
    bool sawDialog = false;
    std::string server;  // the text in the server buffer, when it was written
    std::string file;
    size_t boxes = 0;    // message boxes caught (the location message)
};

class BrowseChecker {
public:
    // clientLibrary: the client's library, loaded by the caller so that its counters
    // live across browses. workspaceFile: where the client reads its workspace. One
    // browse runs first over a workspace of its own, of many pages, wide names and a
    // first database without a file, so that what the first browse, the first tree
    // that scrolls and the first location message keep for the process (cached bitmaps,
    // scroll bars, system brushes) is not counted against the others; the caller
    // writes its own workspace after.
    bool Start(HMODULE clientLibrary, const std::string& workspaceFile);
    // failCall: the call number of an injected call fault (0 for none); when it was a
    // release that the library refused, the object it kept is not a leak.
    BrowseOutcome Run(const HostBuffers& buffers, Report& report, DWORD failCall = 0);
    void ResetClientCounters() const { client.ResetCounters(); }
    // Blocks the client library allocated for itself and still has (see ImportChecker).
    size_t ClientOwnBlocks() const { return ModuleBlocks::Live(client.Module()); }
    // Blocks Corvane allocated and did not free.
    size_t CorvaneBlocks() const { return ModuleBlocks::Live(corvane); }
    TAMBY_DIAGNOSTICS Diagnostics() const
    {
        TAMBY_DIAGNOSTICS d;
        client.Read(&d);
        return d;
    }

private:
    HMODULE corvane = nullptr;
    ClientWatch client;
};

// The dialog's caption in the ANSI code page.
std::string BrowseCaption();

}  // namespace robust

#endif
