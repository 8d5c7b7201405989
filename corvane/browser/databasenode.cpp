// databasenode: the node of one database icon.
#include "databasenode.h"

#include "corvane/foundation/boundedtext.h"

databasenode::databasenode() : icon(nullptr)
{
    // One zero byte makes each text empty; the remaining bytes stay unset until the first store.
    path[0] = title[0] = server[0] = file[0] = '\0';
}

databasenode::~databasenode()
{
    if (icon)
        DestroyIcon(icon);
}

int databasenode::IsKindOf(int kind)
{
    return kind == NODE_KIND_DATABASE ? 1 : 0;
}

// Null is refused and keeps the old text, while an empty string is stored and clears it.
static int StoreText(char* field, const char* text)
{
    if (!text)
        return 0;
    CopyCutWhole(field, PATH_BUFFER_SIZE, text);
    return 1;
}

// The null matters to the listview: a null server leaves the host's server buffer alone, and a
// null file makes listviewPutChoice refuse the database.
static char* TextOrNull(char* field)
{
    return field[0] ? field : nullptr;
}

int databasenode::SetPath(const char* text) { return StoreText(path, text); }
char* databasenode::GetPath() { return path; }
int databasenode::SetTitle(const char* text) { return StoreText(title, text); }
char* databasenode::GetTitle() { return title; }
int databasenode::SetServer(const char* text) { return StoreText(server, text); }
char* databasenode::GetServer() { return TextOrNull(server); }
int databasenode::SetFile(const char* text) { return StoreText(file, text); }
char* databasenode::GetFile() { return TextOrNull(file); }

void databasenode::SetIcon(HICON handle)
{
    if (!handle)
        return;
    // Setting the handle already held must not destroy it, or the node would keep a dead icon.
    if (icon && icon != handle)
        DestroyIcon(icon);
    icon = handle;
}

HICON databasenode::GetIcon()
{
    return icon;
}
