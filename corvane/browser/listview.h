// listview: the browse object of one GetDBInfoFromDesktop call. It owns the resource
// module and the desktop object the dialog works on, records the host's two buffers
// and writes the user's choice into them, and runs the modal browse dialog.
#ifndef CORVANE_LISTVIEW_H
#define CORVANE_LISTVIEW_H

#include <windows.h>

#include "browselimits.h"
#include "corvane/foundation/base.h"

class desktop;
class res;
class threaddata;

class listview : public base {
public:
    CORVANE_API listview();
    // Deletes the lock only; listviewTerminate releases the rest first.
    CORVANE_API ~listview();
    CORVANE_DELETING_DESTRUCTOR(listview)
    // The resource module and the desktop object are present, then base validation.
    int Validate() const override;

    CORVANE_API int listviewInitialize();
    CORVANE_API int listviewTerminate();
    // The highlight is the title of the last database chosen; it is handed out once.
    CORVANE_API int listviewSetHighlight(char* text);
    CORVANE_API int listviewGetHighlight(char* out);

    // The host's buffers, with their effective lengths.
    int listviewSetServerBuffer(char* buffer, unsigned long length);
    int listviewSetFileBuffer(char* buffer, unsigned long length);
    // Bounded copies into the recorded buffers. A null server (a local database)
    // writes nothing and succeeds; a null file fails.
    int listviewPutServer(const char* text);
    int listviewPutFile(const char* text);
    // Both copies, or none: refused (nothing written) when either would be.
    int listviewPutChoice(const char* server, const char* file);
    int listviewGetDesktop(desktop** out);
    int listviewGetRes(res** out);
    // Runs the modal browse dialog; refused while one of this object is running.
    int listviewBrowse();

protected:
    // Kept for the binary interface only (docs/architecture.md, "What programs bind
    // to"): nothing in Corvane attaches a worker, so the worker fields stay null and
    // this step of listviewTerminate does nothing, unless another program set them.
    void listviewStopWorker();

    char* serverBuffer;
    unsigned long serverLength;
    char* fileBuffer;
    unsigned long fileLength;
    res* resources;
    char joinFormat[JOIN_FORMAT_SIZE];  // string 721; no browse step reads it
    threaddata* workerData;             // binary interface only, see listviewStopWorker
    HANDLE workerThread;                // binary interface only
    char highlight[HIGHLIGHT_SIZE];
    desktop* workspace;
    int dialogFree;
    CRITICAL_SECTION lock;  // created and deleted with the object, never taken

private:
    // Whether the Put operations would write.
    int ServerWritable() const;
    int FileWritable(const char* text) const;

    listview(const listview&) = delete;
    listview& operator=(const listview&) = delete;
};

#endif
