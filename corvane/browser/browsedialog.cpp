// tdesktopBrowseDialogProc: hands each message to its handler, then shows a pending
// service error with the dialog as owner.
#include <windows.h>
#include <commctrl.h>

#include "browsedialog.h"
#include "browsestate.h"
#include "corvane/foundation/services.h"
#include "listview.h"

// Static storage starts this all zero, so no bitmap counts as loaded and browseLoadBitmaps fetches
// each one for the first dialog.
BrowseState browseState;

static void ShowPendingError(HWND dialog)
{
    if (servicesErrorGetError())
        servicesErrorDisplay(dialog);
}

int WINAPI tdesktopBrowseDialogProc(void* window, unsigned int message, unsigned int wParam, long lParam)
{
    HWND dialog = static_cast<HWND>(window);
    int result = 0;
    switch (message) {
    case WM_INITDIALOG:
        result = browseInitDialog(dialog, reinterpret_cast<listview*>(lParam));
        ShowPendingError(dialog);
        return result;
    case WM_NOTIFY:
        result = browseNotify(dialog, reinterpret_cast<NMHDR*>(lParam));
        ShowPendingError(dialog);
        return result;
    case WM_COMMAND:
        browseCommand(dialog, LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        // EndDialog does not destroy the window at once, so after OK or Cancel the handle is still
        // valid as the owner.
        ShowPendingError(dialog);
        return 0;
    case WM_DESTROY:
        // WM_DESTROY arrives before the child windows are destroyed, so the tree can still give
        // back its image list.
        browseReleaseImages(dialog);
        return 0;
    default:
        return 0;
    }
}
