// The pending error: a string id whose text and caption (id + 1) come from a res.
// Process-wide and unlocked; set and shown on the thread that runs the dialogs.
#include <windows.h>

#include <climits>

#include "res.h"
#include "services.h"

namespace {
int pendingError;
res* errorRes;  // not owned
}  // namespace

int servicesErrorInitialize(res* resource)
{
    pendingError = 0;
    if (!resource)
        return 0;
    errorRes = resource;
    return 1;
}

int servicesErrorTerminate()
{
    pendingError = 0;
    errorRes = nullptr;
    return 1;
}

void servicesErrorSetError(int error)
{
    pendingError = error;
}

int servicesErrorGetError()
{
    return pendingError;
}

void servicesErrorDisplay(void* window)
{
    if (!pendingError || !errorRes || pendingError == INT_MAX)
        return;
    char text[PATH_BUFFER_SIZE] = "";
    char caption[PATH_BUFFER_SIZE] = "";
    if (!errorRes->resLoadString(pendingError, text) || !errorRes->resLoadString(pendingError + 1, caption))
        return;  // stays pending
    pendingError = 0;
    MessageBoxA(static_cast<HWND>(window), text, caption, MB_TASKMODAL | MB_ICONERROR);
}
