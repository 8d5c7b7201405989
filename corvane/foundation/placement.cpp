// Dialog placement: integer arithmetic that truncates toward zero.
#include <windows.h>

#include "placement.h"

// Works out the window's new top-left corner from its size and the two areas, one axis at a time;
// where the window stands now has no effect.
POINT PlaceDialog(const RECT& window, const RECT& workArea, int screenWidth, int screenHeight)
{
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    const int spareWidth = (workArea.right - workArea.left) - width;
    const int spareHeight = (workArea.bottom - workArea.top) - height;
    POINT at;
    at.x = spareWidth >= 0 ? workArea.left + spareWidth / 2 : (screenWidth - width) / 2;
    // With the work area starting at 40 and 600 spare, the top is 40 + 600 / 3 = 240.
    at.y = spareHeight >= 0 ? workArea.top + spareHeight / 3 : (screenHeight - height) / 3;
    return at;
}
