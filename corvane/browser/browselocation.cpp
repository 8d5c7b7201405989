// browseLocationError: the warning shown when a database's server or file cannot be
// handed to the host, with the system's text for the thread's last error when it has
// a short one.
#include <windows.h>

#include "browselimits.h"
#include "browsestate.h"
#include "corvane/foundation/boundedtext.h"
#include "corvane/foundation/res.h"
#include "corvane/resources/resource.h"
#include "listview.h"

void browseLocationError(HWND dialog)
{
    (void)dialog;
    DWORD error = GetLastError();  // before loading strings can change it
    res* resources = nullptr;
    if (!browseState.current || !browseState.current->listviewGetRes(&resources))
        return;
    char twoLines[RESOURCE_STRING_SIZE] = {};
    char caption[RESOURCE_STRING_SIZE] = {};
    char failed[RESOURCE_STRING_SIZE] = {};
    char failedWithReason[RESOURCE_STRING_SIZE] = {};
    if (!resources->resLoadString(IDS_TWO_LINES, twoLines) || !resources->resLoadString(IDS_LOCATION_CAPTION, caption) ||
        !resources->resLoadString(IDS_LOCATION_FAILED, failed) ||
        !resources->resLoadString(IDS_LOCATION_FAILED_OS, failedWithReason))
        return;

    char reason[LOCATION_SYSTEM_TEXT_SIZE] = {};
    DWORD reasonLength = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                        LOCATION_TEXT_LANGUAGE, reason, LOCATION_SYSTEM_TEXT_SIZE, nullptr);
    // Large enough for anything wsprintfA writes, whatever the strings hold.
    char message[FORMAT_OUTPUT_SIZE] = {};
    if (reasonLength > 0)
        wsprintfA(message, twoLines, failedWithReason, reason);
    else
        lstrcpyA(message, failed);
    MessageBoxA(nullptr, message, caption, MB_TASKMODAL | MB_ICONWARNING);
}
