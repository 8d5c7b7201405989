// The library's module instance and its OLE reference count.
#ifndef CORVANE_LDLIST_H
#define CORVANE_LDLIST_H

#include "foundation/export.h"

// The module instance handle recorded at process attach (null before it).
CORVANE_API void* ldlistGetInstance();

#endif
