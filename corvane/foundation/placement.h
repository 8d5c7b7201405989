// Where servicesPositionDialog puts a window, from the rectangles alone.
#ifndef CORVANE_PLACEMENT_H
#define CORVANE_PLACEMENT_H

#include <windows.h>

// Centred horizontally in the work area with one third of the spare height above;
// an axis on which the window does not fit the work area is placed on the screen.
POINT PlaceDialog(const RECT& window, const RECT& workArea, int screenWidth, int screenHeight);

#endif
