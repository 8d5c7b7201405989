// Where the Tamby client is installed: its program file (registry version keys, then
// the profile file in the Windows directory) and the maker's shared components
// directories. Every result buffer holds PATH_BUFFER_SIZE bytes.
#ifndef CORVANE_LOCATION_H
#define CORVANE_LOCATION_H

#include "corvane/foundation/export.h"

// The full path of the client program into result. searchProfile non-zero allows the
// profile file when the client's registry key is missing. 1 when the path names an
// existing file that is not a directory; a path that would not fit is refused (0).
CORVANE_API int servicesGetTamby(char* result, int searchProfile);
// The local and network components directories; a directory the registry lacks
// leaves its buffer as passed. 1 when at least one was read.
CORVANE_API int servicesGetPivraComponentsDir(char* localDir, char* networkDir);

#endif
