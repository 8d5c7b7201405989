// Dialog placement: integer arithmetic that truncates toward zero.
#include <windows.h>

#include "foundation/placement.h"
#include "foundation/services.h"

POINT PlaceDialog(const RECT& window, const RECT& workArea, int screenWidth, int screenHeight)
{
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    const int spareWidth = (workArea.right - workArea.left) - width;
    const int spareHeight = (workArea.bottom - workArea.top) - height;
    POINT at;
    at.x = spareWidth >= 0 ? workArea.left + spareWidth / 2 : (screenWidth - width) / 2;
    at.y = spareHeight >= 0 ? workArea.top + spareHeight / 3 : (screenHeight - height) / 3;
    return at;
}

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
