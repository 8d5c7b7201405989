// Reading a view's "$ViewFormat" design: the column records, their variable data,
// the classes of the columns and the title cells of the output columns.
#ifndef TESSIK_DESIGNREADER_H
#define TESSIK_DESIGNREADER_H

#include "corvane/client/tambyapi.h"
#include "importstate.h"

// Fills the column counts, column flags and titles from the view's design note; a
// Tessik result code. The flags and titles are left in columns on failure too.
int ReadViewDesign(DBHANDLE db, NOTEID view, ViewColumns* columns);

#endif
