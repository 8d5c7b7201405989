// desktop: holder of the loaded client library and of the workspace's page records.
// One per browse call: initialised with the owner's res, bound by desktopPrepare or
// desktopRead, released by desktopTerminate before it is deleted.
#ifndef CORVANE_DESKTOP_H
#define CORVANE_DESKTOP_H

#include <windows.h>

#include "corvane/foundation/base.h"
#include "tambyapi.h"
#include "workspace_layout.h"

class res;
class ByteReader;
class ClientBlock;
// The browser's node objects, which the workspace reader builds (desktopread.cpp).
struct desktoppage;
class nodelist;

class desktop : public base {
public:
    desktop();
    ~desktop();
    CORVANE_DELETING_DESTRUCTOR(desktop)

    // Stores the owner's resource module (not owned); 1 when the object is ready.
    int desktopInitialize(res* resources);
    // Releases the pages, ends the client run time and unloads the library; 1 only
    // when the library was bound.
    int desktopTerminate();
    // 0 only when the object is not ready; otherwise loads the library unless it is
    // bound and returns 1 whatever that gave.
    int desktopPrepare();
    // Finds, loads and binds the client library and starts its run time; 1 when bound.
    int desktopLoadLibrary();

    // Reads the client's workspace into page records; 1 when it was read (it may
    // hold no pages), 0 when it could not be. Pages read before a failure stay.
    int desktopRead();
    // The page record of slot index (0 to DESKTOP_MAX_PAGES - 1), or null.
    desktoppage* desktopGetPage(int index);
    // The databases list of the page record of slot index, or null.
    nodelist* desktopGetPageDatabases(int index);

private:
    desktop(const desktop&) = delete;
    desktop& operator=(const desktop&) = delete;

    int IsReady() const;
    void DestroyPages();
    HMODULE LoadFromComponents(const char* fragment, const char* alternative);
    int FindWorkspaceFile(char* file);
    struct WorkspaceBlocks;
    int ReadWorkspace(DBHANDLE db, WorkspaceBlocks* blocks);
    void ReadPages(DBHANDLE db, NOTEID id, WORD pages);
    int ReadDatabases(DBHANDLE db, NOTEID id, unsigned long offset, WORD count, unsigned long entrySize,
                      ClientBlock& chunk);
    void AddDatabase(ByteReader& entry);

    res* resources;
    HMODULE library;
    int bound;
    desktoppage* pages[DESKTOP_MAX_PAGES];
};

#endif
