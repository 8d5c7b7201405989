// GetDBInfoFromDesktop: the export the host calls to let the user pick a database of
// the client's workspace; its server and file come back in the host's buffers.
#include <windows.h>

#include "browser/browselimits.h"
#include "browser/listview.h"
#include "client/desktop.h"

namespace {

// How many bytes of a host buffer may be written.
unsigned long EffectiveLength(unsigned long length)
{
    return length > HOST_BUFFER_MAX ? HOST_BUFFER_OVERSIZE : length;
}

}  // namespace

extern "C" int WINAPI GetDBInfoFromDesktop(char* server, unsigned long serverLength, char* file,
                                           unsigned long fileLength)
{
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
    delete browse;
    return ready;
}
