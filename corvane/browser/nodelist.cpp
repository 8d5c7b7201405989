// nodelist and nodelink: the owning list of workspace tree nodes.
#include <new>

#include "nodelist.h"

// Keeps nodes in a singly linked chain where deleting a link also deletes its node, so the list's
// destructor frees everything. Append extends the tail; First and Next share one cursor, so walks
// cannot be nested.
nodelink::nodelink(desktopnode* held) : next(nullptr), node(held) {}

nodelink::~nodelink()
{
    delete node;
}

nodelist::nodelist() : head(nullptr), tail(nullptr), cursor(nullptr), count(0) {}

nodelist::~nodelist()
{
    while (head) {
        nodelink* taken = head;
        head = taken->next;
        delete taken;
    }
}

int nodelist::Append(desktopnode* node)
{
    nodelink* link = new (std::nothrow) nodelink(node);
    if (!link)
        return 0;
    if (!head)
        head = link;
    else
        tail->next = link;
    tail = link;
    ++count;
    return 1;
}

desktopnode* nodelist::First()
{
    if (!head) {
        cursor = nullptr;
        return nullptr;
    }
    cursor = head->next;
    return head->node;
}

desktopnode* nodelist::Next()
{
    if (!cursor)
        return nullptr;
    desktopnode* node = cursor->node;
    // Null after the last node, so a node appended then is reached only by a new First.
    cursor = cursor->next;
    return node;
}

int nodelist::Count()
{
    return count;
}
