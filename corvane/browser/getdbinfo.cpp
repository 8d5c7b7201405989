// GetDBInfoFromDesktop: the export the host calls to let the user pick a database of
// the client's workspace; its server and file come back in the host's buffers.
#include <windows.h>

#include "browselimits.h"
#include "corvane/client/desktop.h"
#include "include/corvane_tessik.h"
#include "listview.h"

namespace {

// How many bytes of a host buffer may be written.
unsigned long EffectiveLength(unsigned long length)
{
    return length > HOST_BUFFER_MAX ? HOST_BUFFER_OVERSIZE : length;
}

// Set while a call runs. The dialog's state is process-wide (its current browse object
// above all), so a call that comes in during the modal loop (from a timer or a message
// handler of the host) must not start a second browse.
LONG browseRunning;

class BrowseClaim {
public:
    BrowseClaim() : held(InterlockedCompareExchange(&browseRunning, 1, 0) == 0) {}
    ~BrowseClaim()
    {
        if (held)
            InterlockedExchange(&browseRunning, 0);
    }
    BrowseClaim(const BrowseClaim&) = delete;
    BrowseClaim& operator=(const BrowseClaim&) = delete;

    const bool held;
};

}  // namespace

// Declared, with what it does, in the hosts' public header.
int WINAPI GetDBInfoFromDesktop(char* server, unsigned long serverLength, char* file, unsigned long fileLength)
{
    BrowseClaim claim;
    if (!claim.held)
        return 0;
    listview* browse = new listview;
    if (!browse)
        return 0;
    int ready = browse->listviewInitialize() && browse->listviewSetServerBuffer(server, EffectiveLength(serverLength)) &&
                browse->listviewSetFileBuffer(file, EffectiveLength(fileLength));
    if (ready) {
        // A client that cannot be loaded is no failure: the dialog shows an empty tree.
        desktop* workspace = nullptr;
        if (browse->listviewGetDesktop(&workspace) && workspace->desktopPrepare())
            browse->listviewBrowse();
    }
    browse->listviewTerminate();
    baseDelete(browse);
    return ready;
}
