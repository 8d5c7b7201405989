// pagenode: the node of one workspace page.
#include "pagenode.h"

pagenode::pagenode() {}

pagenode::~pagenode() {}

int pagenode::IsKindOf(int kind)
{
    if (kind == NODE_KIND_PAGE)
        return 1;
    return databasenode::IsKindOf(kind);
}

nodelist* pagenode::GetChildren()
{
    return &children;
}
