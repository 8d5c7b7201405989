// databasenode: one database icon of a workspace page, with its path, title, server,
// file and an owned icon. Each text holds at most PATH_BUFFER_SIZE - 1 bytes; a longer
// one is cut without leaving half a double-byte character.
#ifndef CORVANE_DATABASENODE_H
#define CORVANE_DATABASENODE_H

#include "corvane/foundation/limits.h"
#include "desktopnode.h"

class databasenode : public desktopnode {
public:
    databasenode();
    ~databasenode() override;

    int IsKindOf(int kind) override;
    int SetPath(const char* text) override;
    char* GetPath() override;
    int SetTitle(const char* text) override;
    char* GetTitle() override;
    int SetServer(const char* text) override;
    char* GetServer() override;
    void SetIcon(HICON handle) override;
    HICON GetIcon() override;
    int SetFile(const char* text) override;
    char* GetFile() override;

private:
    databasenode(const databasenode&) = delete;
    databasenode& operator=(const databasenode&) = delete;

    char path[PATH_BUFFER_SIZE];
    char title[PATH_BUFFER_SIZE];
    char server[PATH_BUFFER_SIZE];
    HICON icon;
    char file[PATH_BUFFER_SIZE];
};

#endif
