// The tree's images: bitmaps 900 to 902, loaded and recoloured once per process, and
// the image list that each dialog makes of them and releases when it ends.
#include <windows.h>
#include <commctrl.h>

#include "browsestate.h"
#include "corvane/foundation/res.h"
#include "corvane/foundation/services.h"
#include "corvane/resources/resource.h"

namespace {

const int kBitmapIds[BROWSE_IMAGE_COUNT] = {IDB_PAGE_CLOSED, IDB_PAGE_OPEN, IDB_DATABASE};
const COLORREF kDrawnOn = RGB(255, 255, 255);
// Used when bitmap 900 is missing and so cannot give the image size.
const int kFallbackImageSide = 16;
// An index that names no image: the item is drawn without one.
const int kNoImage = -2;

}  // namespace

void browseLoadBitmaps(res* resources)
{
    for (int i = 0; i < BROWSE_IMAGE_COUNT; ++i) {
        if (browseState.bitmaps[i])
            continue;
        void* bitmap = nullptr;
        if (resources->resLoadBitmap(kBitmapIds[i], &bitmap, 0)) {
            servicesColorizeBitmap(bitmap, kDrawnOn, GetSysColor(COLOR_WINDOW));
            browseState.bitmaps[i] = static_cast<HBITMAP>(bitmap);
        }
    }
}

HIMAGELIST browseCreateImages(HWND tree)
{
    int width = kFallbackImageSide;
    int height = kFallbackImageSide;
    BITMAP size;
    if (browseState.bitmaps[IMAGE_PAGE_CLOSED] &&
        GetObjectA(browseState.bitmaps[IMAGE_PAGE_CLOSED], sizeof size, &size)) {
        width = size.bmWidth;
        height = size.bmHeight;
    }
    HIMAGELIST images = ImageList_Create(width, height, ILC_COLOR, BROWSE_IMAGE_COUNT, 0);
    if (!images)
        return nullptr;
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    for (int i = 0; i < BROWSE_IMAGE_COUNT; ++i) {
        int index = browseState.bitmaps[i] ? ImageList_Add(images, browseState.bitmaps[i], nullptr) : -1;
        browseState.images[i] = index >= 0 ? index : kNoImage;
    }
    return images;
}

void browseReleaseImages(HWND dialog)
{
    HWND tree = GetDlgItem(dialog, IDC_BROWSE_TREE);
    if (!tree)
        return;
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0));
    if (images)
        ImageList_Destroy(images);
}

void browseReleaseBitmaps()
{
    for (HBITMAP& bitmap : browseState.bitmaps) {
        if (bitmap)
            DeleteObject(bitmap);
        bitmap = nullptr;
    }
}
