// The host's commands that drive the libraries: pick, import and browse, and views,
// which asks the client library (views.cpp).
#ifndef HOST_COMMANDS_H
#define HOST_COMMANDS_H

#include "arguments.h"

namespace host {

// Each returns the exit code.
int RunPick(const Arguments& arguments);
int RunImport(const Arguments& arguments);
int RunBrowse(const Arguments& arguments);
int RunViews(const Arguments& arguments);

}  // namespace host

#endif
