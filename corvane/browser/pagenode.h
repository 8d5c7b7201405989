// pagenode: one workspace page (tab). A databasenode that also answers the page kind
// and owns a list of child nodes (the reader keeps a page's databases in its page
// record instead, so the list stays empty in this library).
#ifndef CORVANE_PAGENODE_H
#define CORVANE_PAGENODE_H

#include "databasenode.h"
#include "nodelist.h"

class pagenode : public databasenode {
public:
    pagenode();
    // The children list is destroyed before the databasenode part.
    ~pagenode() override;

    int IsKindOf(int kind) override;
    nodelist* GetChildren();

private:
    nodelist children;
};

#endif
