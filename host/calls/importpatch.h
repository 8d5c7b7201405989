// Points one import of a loaded module at another function of the same type, so that
// the module's calls of it come to the host.
#ifndef HOST_IMPORTPATCH_H
#define HOST_IMPORTPATCH_H

#include <windows.h>

namespace host {

// library is matched without regard to case. False when the module does not import
// function from library by name, or its import table cannot be written.
bool RedirectImport(HMODULE module, const char* library, const char* function, void* replacement);

}  // namespace host

#endif
