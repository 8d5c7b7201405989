// The files an import reads besides the programs: the database, the client's workspace
// file and its settings file. No output of the run may replace one of them.
#ifndef HOST_INPUTS_H
#define HOST_INPUTS_H

#include <string>
#include <vector>

#include "import.h"

namespace host {

struct RunInput {
    std::wstring what;  // "the database being imported", ...
    std::wstring path;  // full
};

// The inputs of an import of request through the installed client; none known without
// a client.
std::vector<RunInput> ImportInputs(const ImportRequest& request);

}  // namespace host

#endif
