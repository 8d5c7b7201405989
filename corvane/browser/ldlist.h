// The library's module instance and its OLE reference count.
#ifndef CORVANE_LDLIST_H
#define CORVANE_LDLIST_H

#include "corvane/foundation/export.h"

// OLE for the library's users: the first reference initialises OLE on the calling
// thread (OLE build 23, minor 639 or later), the last one uninitialises it. 1 or 0.
CORVANE_API int ldlistInitialize();
// Drops one reference, never below 0; returns 1.
CORVANE_API int ldlistTerminate();
// The module instance handle recorded at process attach (null before it).
CORVANE_API void* ldlistGetInstance();

// For the library's entry point only.
int ldlistReferences();
void ldlistSetReferences(int count);

#endif
