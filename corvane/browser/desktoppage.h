// desktoppage: the record of one workspace page, pairing its node with the databases
// that sit on it. Destroying the record destroys the databases list (and its nodes)
// first, then the page node.
#ifndef CORVANE_DESKTOPPAGE_H
#define CORVANE_DESKTOPPAGE_H

#include "nodelist.h"
#include "pagenode.h"

struct desktoppage {
    pagenode node;        // the page itself; its title is the page's name
    nodelist databases;   // databasenodes of the page, in workspace order; owned
};

#endif
