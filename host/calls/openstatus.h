// Why the client cannot open a database: Tessik only says that it cannot, so the host
// asks the installed client library itself, as Tessik asks it, and words its status.
#ifndef HOST_OPENSTATUS_H
#define HOST_OPENSTATUS_H

#include <string>

#include "libraries.h"

namespace host {

// server and file in ANSI (empty server: a local database). The reason, such as
// "there is no such file", for the end of a "database cannot be opened" message.
std::wstring WhyDatabaseCannotOpen(const Module& client, const std::string& server, const std::string& file);

}  // namespace host

#endif
