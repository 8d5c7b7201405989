// listview: set-up and release of one browse, the host's buffers and the highlight.
#include <windows.h>
#include <commctrl.h>

#include "browsedialog.h"
#include "corvane/client/desktop.h"
#include "corvane/foundation/boundedtext.h"
#include "corvane/foundation/pinlayout.h"
#include "corvane/foundation/res.h"
#include "corvane/foundation/threaddata.h"
#include "corvane/resources/resource.h"
#include "ldlist.h"
#include "listview.h"

listview::listview()
    : serverBuffer(nullptr), serverLength(0), fileBuffer(nullptr), fileLength(0), resources(nullptr),
      workerData(nullptr), workerThread(nullptr), workspace(nullptr), dialogFree(1)
{
    CORVANE_PIN_SIZE(listview, 592);
    CORVANE_PIN_OFFSET(listview, serverBuffer, 12);
    CORVANE_PIN_OFFSET(listview, serverLength, 16);
    CORVANE_PIN_OFFSET(listview, fileBuffer, 20);
    CORVANE_PIN_OFFSET(listview, fileLength, 24);
    CORVANE_PIN_OFFSET(listview, resources, 28);
    CORVANE_PIN_OFFSET(listview, joinFormat, 32);
    CORVANE_PIN_OFFSET(listview, workerData, 292);
    CORVANE_PIN_OFFSET(listview, workerThread, 296);
    CORVANE_PIN_OFFSET(listview, highlight, 300);
    CORVANE_PIN_OFFSET(listview, workspace, 560);
    CORVANE_PIN_OFFSET(listview, dialogFree, 564);
    CORVANE_PIN_OFFSET(listview, lock, 568);
    joinFormat[0] = '\0';
    highlight[0] = '\0';
    InitializeCriticalSection(&lock);
}

listview::~listview()
{
    DeleteCriticalSection(&lock);
}

CORVANE_DEFINE_DELETING_DESTRUCTOR(listview)

int listview::Validate() const
{
    return resources && workspace && base::Validate();
}

int listview::listviewInitialize()
{
    Initialize();
    resources = new res;
    if (!resources)
        return 0;
    if (!resources->resInitialize(ldlistGetInstance())) {
        resources->resTerminate();
        baseDelete(resources);
        resources = nullptr;
        return 0;
    }
    if (!resources->resLoadString(IDS_JOIN_FORMAT, joinFormat))
        return 0;
    workspace = new desktop;
    if (!workspace)
        return 0;
    if (!workspace->desktopInitialize(resources)) {
        workspace->desktopTerminate();
        baseDelete(workspace);
        workspace = nullptr;
        return 0;
    }
    return Validate();
}

// The stop handshake with a worker that another program attached (threaddata.h):
// kept for the binary interface, never reached by Corvane's own calls.
void listview::listviewStopWorker()
{
    if (!workerData)
        return;
    HANDLE stop = workerData->threaddataGetTerminate();
    if (!stop)
        return;
    SetEvent(stop);
    if (!workerThread)
        return;
    WaitForSingleObject(workerData->threaddataGetIsTerminated(), INFINITE);
    CloseHandle(workerThread);
    workerThread = nullptr;
    if (workerData->IsInitialized()) {
        workerData->threaddataTerminate();
        baseDelete(workerData);
        workerData = nullptr;
    }
}

int listview::listviewTerminate()
{
    Terminate();
    if (!base::Validate())
        return 0;
    listviewStopWorker();
    if (resources) {
        resources->resTerminate();
        baseDelete(resources);
        resources = nullptr;
    }
    if (workspace) {
        workspace->desktopTerminate();
        baseDelete(workspace);
        workspace = nullptr;
    }
    return 1;
}

int listview::listviewSetHighlight(char* text)
{
    if (!Validate() || !text)
        return 0;
    CopyCutWhole(highlight, sizeof highlight, text);
    return 1;
}

// Reading consumes the highlight: a second call returns 0 until a new one is set. The copy is not
// bounded by a length, so out must have room for as many bytes as highlight.
int listview::listviewGetHighlight(char* out)
{
    if (!Validate() || !out || highlight[0] == '\0')
        return 0;
    lstrcpyA(out, highlight);
    highlight[0] = '\0';
    return 1;
}

// Only the address and length are recorded, so the host's buffer must stay valid until the browse
// is over. Nothing is written until a database is accepted.
int listview::listviewSetServerBuffer(char* buffer, unsigned long length)
{
    if (!Validate() || !buffer || length == 0)
        return 0;
    serverBuffer = buffer;
    serverLength = length;
    return 1;
}

int listview::listviewSetFileBuffer(char* buffer, unsigned long length)
{
    if (!Validate() || !buffer || length == 0)
        return 0;
    fileBuffer = buffer;
    fileLength = length;
    return 1;
}

int listview::ServerWritable() const
{
    return Validate() && serverBuffer && serverLength > 0;
}

// Unlike the server, the file is required: a null text counts as not writable.
int listview::FileWritable(const char* text) const
{
    return Validate() && fileBuffer && fileLength > 0 && text;
}

int listview::listviewPutServer(const char* text)
{
    if (!ServerWritable())
        return 0;
    // A local database has no server: the host's buffer keeps what it held. The buffer
    // stays recorded, so a database chosen later in the same dialog still gets its
    // server written.
    if (text)
        CopyCutWhole(serverBuffer, serverLength, text);
    // A null server is a success too, so listviewPutChoice goes on to write the file.
    return 1;
}

int listview::listviewPutFile(const char* text)
{
    if (!FileWritable(text))
        return 0;
    // Fills the whole recorded length with zeros after the text. With a length of 6, "sales.db"
    // arrives as "sales".
    CopyCutWhole(fileBuffer, fileLength, text);
    return 1;
}

int listview::listviewPutChoice(const char* server, const char* file)
{
    // The server and the file handed back belong to one database: a choice refused for
    // its file must not leave its server in the host's buffer.
    if (!ServerWritable() || !FileWritable(file))
        return 0;
    return listviewPutServer(server) && listviewPutFile(file);
}

// Lends the pointer: the listview still owns the workspace and deletes it in listviewTerminate.
int listview::listviewGetDesktop(desktop** out)
{
    if (!Validate() || !out)
        return 0;
    *out = workspace;
    return 1;
}

int listview::listviewGetRes(res** out)
{
    if (!Validate() || !out)
        return 0;
    *out = resources;
    return 1;
}

// Returns 1 once the dialog has been run, whether the user chose or cancelled; a choice shows only
// in the host's buffers and the highlight.
int listview::listviewBrowse()
{
    if (!Validate() || !dialogFree)
        return 0;
    // The tree's window class must be registered before the dialog is created, or its tree control
    // cannot be made.
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    // Refuses a second browse on this listview while the modal loop is still dispatching messages.
    dialogFree = 0;
    DialogBoxParamA(static_cast<HINSTANCE>(resources->resGetInstance()), MAKEINTRESOURCEA(IDD_BROWSE),
                    GetActiveWindow(), reinterpret_cast<DLGPROC>(tdesktopBrowseDialogProc),
                    reinterpret_cast<LPARAM>(this));
    dialogFree = 1;
    return 1;
}
