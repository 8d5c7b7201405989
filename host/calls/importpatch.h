// Points one import of a loaded module at another function of the same type, so that
// the module's calls of it come to the host.
#ifndef HOST_IMPORTPATCH_H
#define HOST_IMPORTPATCH_H

#include <windows.h>

namespace host {

enum class Redirect {
    Done,         // every import of the function goes to the replacement
    NotImported,  // the module does not import function from library by name
    Failed,       // its import table cannot be written
};

// library is matched without regard to case.
Redirect RedirectImport(HMODULE module, const char* library, const char* function, void* replacement);

}  // namespace host

#endif
