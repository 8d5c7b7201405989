// The client's network path "server::file" taken apart: the one reading of the form
// that composing writes, for the parse export and for opening a database.
#ifndef TAMBYLIB_LIB_NETPATH_H
#define TAMBYLIB_LIB_NETPATH_H

#include <cstring>
#include <string>

#include "corvane/client/tambyapi.h"

namespace tamby {

// A path without the separator is a local file: no server.
inline void SplitNetworkPath(const std::string& path, std::string* server, std::string* file)
{
    size_t separator = path.find(TAMBY_NET_SEPARATOR);
    if (separator == std::string::npos) {
        server->clear();
        *file = path;
        return;
    }
    *server = path.substr(0, separator);
    *file = path.substr(separator + strlen(TAMBY_NET_SEPARATOR));
}

}  // namespace tamby

#endif
