// install-client: the replacement client in a folder of this machine, registered so
// that the browser and the host find it.
#ifndef HOST_INSTALL_H
#define HOST_INSTALL_H

#include "host/arguments.h"

namespace host {

// Returns the exit code; prints what it installed, or why it could not.
int InstallClient(const Arguments& arguments);

}  // namespace host

#endif
