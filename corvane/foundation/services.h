// Free services shared by Corvane: the per-process service resource, the pending
// error and its message box, dialog placement, bitmap recolouring, and path and text
// functions that step over double-byte characters whole.
#ifndef CORVANE_SERVICES_H
#define CORVANE_SERVICES_H

#include "export.h"

class res;

// Service resource: a res on Corvane's own module, one per process, owned by a
// process-wide registry. Callers of servicesGetServicesRes neither terminate nor
// delete what they get.
CORVANE_API int servicesServicesResInitialize(char* unused);
CORVANE_API int servicesServicesResTerminate();
CORVANE_API int servicesGetServicesRes(res** out);

// Pending error: an id N whose string N is the text and N + 1 the caption of its box.
CORVANE_API int servicesErrorInitialize(res* errorRes);
CORVANE_API int servicesErrorTerminate();
CORVANE_API void servicesErrorSetError(int error);
CORVANE_API int servicesErrorGetError();
// Shows the pending error (MB_TASKMODAL | MB_ICONERROR) when both strings load, then
// clears it; window may be null.
CORVANE_API void servicesErrorDisplay(void* window);

// Centres window horizontally in the work area, with one third of the spare height
// above it.
CORVANE_API void servicesPositionDialog(void* window);
// Turns every pixel of colour from into colour to (COLORREF values) in an HBITMAP.
CORVANE_API void servicesColorizeBitmap(void* bitmap, unsigned long from, unsigned long to);

// Path and text functions, in place; all of them step over double-byte characters.
// Cuts a path to its drive and directory; a path of PATH_BUFFER_SIZE bytes or more is
// left unchanged.
CORVANE_API void servicesTrimToPath(char* path);
// Removes one trailing single-byte backslash.
CORVANE_API void servicesTrimBackslash(char* text);
// 1 when name (wildcards allowed) finds a file; a directory counts unless noDirectories.
CORVANE_API int servicesDoesFileExist(const char* name, int noDirectories);
// 1 when at is the first byte of a double-byte character of text.
CORVANE_API int servicesIsDBCSLeadByte(char* text, char* at);

#endif
