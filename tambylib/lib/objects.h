// The tables of open databases, notes and indexes, as other parts of the library see
// them.
#ifndef TAMBYLIB_LIB_OBJECTS_H
#define TAMBYLIB_LIB_OBJECTS_H

#include <memory>

#include "dbfile.h"

namespace tamby {

// The file behind an open database handle; null for anything else.
std::shared_ptr<DbFile> FindDatabase(DBHANDLE db);

DWORD OpenDatabaseCount();
DWORD OpenNoteCount();
DWORD OpenIndexCount();

}  // namespace tamby

#endif
