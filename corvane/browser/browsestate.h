// What the browse dialog's handlers share: the process-wide state (one browse dialog at
// a time per process) and the handlers themselves.
#ifndef CORVANE_BROWSESTATE_H
#define CORVANE_BROWSESTATE_H

#include <windows.h>
#include <commctrl.h>

#include "browselimits.h"

class listview;
class res;

// Positions of the tree images, in the order they are added to each image list.
enum BrowseImage { IMAGE_PAGE_CLOSED, IMAGE_PAGE_OPEN, IMAGE_DATABASE };

struct BrowseState {
    listview* current;                       // set by each WM_INITDIALOG, never cleared
    HBITMAP bitmaps[BROWSE_IMAGE_COUNT];     // loaded once, kept for the process
    int images[BROWSE_IMAGE_COUNT];          // indices in the current image list
};

extern BrowseState browseState;

int browseInitDialog(HWND dialog, listview* browse);
int browseNotify(HWND dialog, NMHDR* header);
void browseCommand(HWND dialog, int id, HWND control, int code);
void browseLocationError(HWND dialog);

// Loads and recolours the bitmaps not loaded yet.
void browseLoadBitmaps(res* resources);
// A new image list holding the three bitmaps, made the tree's normal image list; the
// indices go to browseState.images. Null when it cannot be created.
HIMAGELIST browseCreateImages(HWND tree);
// Destroys the tree's image list, when it has one.
void browseReleaseImages(HWND dialog);
// Deletes the cached bitmaps (when the library is unloaded).
void browseReleaseBitmaps();

#endif
