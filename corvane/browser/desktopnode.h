// desktopnode: any node of the workspace tree (a page or a database icon). Only the
// interface; the slot order of the virtual table is fixed (docs/architecture.md, "What
// programs bind to"; checked by CorvaneBrowserNodes.VirtualSlotOrder).
#ifndef CORVANE_DESKTOPNODE_H
#define CORVANE_DESKTOPNODE_H

#include <windows.h>

// Kind codes answered by IsKindOf.
#define NODE_KIND_DATABASE 1
#define NODE_KIND_PAGE     3

class desktopnode {
public:
    virtual ~desktopnode() {}

    virtual int IsKindOf(int kind) = 0;
    virtual int SetPath(const char* path) = 0;
    virtual char* GetPath() = 0;            // never null, may be empty
    virtual int SetTitle(const char* title) = 0;
    virtual char* GetTitle() = 0;           // never null, may be empty
    virtual int SetServer(const char* server) = 0;
    virtual char* GetServer() = 0;          // null when empty
    virtual void SetIcon(HICON icon) = 0;   // takes ownership; null keeps the held icon
    virtual HICON GetIcon() = 0;
    virtual int SetFile(const char* file) = 0;
    virtual char* GetFile() = 0;            // null when empty
};

#endif
