// The browse dialog's procedure, exported under its decorated name so that other
// programs can run template 103 themselves with a listview as creation parameter.
#ifndef CORVANE_BROWSEDIALOG_H
#define CORVANE_BROWSEDIALOG_H

#include <windows.h>

#include "corvane/foundation/export.h"

// A DLGPROC: window, message, wParam, lParam (the listview at WM_INITDIALOG).
CORVANE_API int WINAPI tdesktopBrowseDialogProc(void* dialog, unsigned int message, unsigned int wParam,
                                                long lParam);

#endif
