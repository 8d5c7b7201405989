// servicesPositionDialog: moves a window to its standard place in the work area.
#include <windows.h>

#include "placement.h"
#include "services.h"

void servicesPositionDialog(void* window)
{
    HWND placed = static_cast<HWND>(window);
    if (!placed || !IsWindow(placed))
        return;
    RECT rect;
    RECT workArea;
    if (!GetWindowRect(placed, &rect) || !SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0))
        return;
    const POINT at = PlaceDialog(rect, workArea, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    MoveWindow(placed, at.x, at.y, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}
