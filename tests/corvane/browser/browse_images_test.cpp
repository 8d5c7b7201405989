// The tree's images when the library's bitmaps are not all there: the image list is
// still made, at the bitmaps' size of 16 pixels when bitmap 900 cannot give it, and an
// item whose bitmap is missing is drawn without an image while the others keep theirs.
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include <gtest/gtest.h>

#include "corvane/browser/browsestate.h"
#include "corvane/foundation/res.h"
#include "corvane/resources/resource.h"
#include "tests/support/importtable.h"

namespace {

void* realLoadBitmap;
int missingBitmap;

HBITMAP WINAPI LoadAllBut(HINSTANCE module, LPCSTR name)
{
    if (IS_INTRESOURCE(name) && LOWORD(reinterpret_cast<ULONG_PTR>(name)) == missingBitmap)
        return nullptr;
    return reinterpret_cast<HBITMAP(WINAPI*)(HINSTANCE, LPCSTR)>(realLoadBitmap)(module, name);
}

const int kNoImage = -2;

}  // namespace

TEST(CorvaneBrowserImages, AMissingBitmapLeavesItsItemsWithoutAnImage)
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    // Corvane is linked into this program: its bitmaps and its imports are the program's.
    HMODULE self = GetModuleHandleA(nullptr);
    support::ImportHook loads(self, "user32.dll", "LoadBitmapA", reinterpret_cast<void*>(LoadAllBut));
    ASSERT_TRUE(loads.Installed());
    realLoadBitmap = loads.Original();
    res resources;
    ASSERT_TRUE(resources.resInitialize(self));

    struct Case {
        const char* name;
        int missing;
        std::vector<int> images;  // closed page, open page, database
    } cases[] = {
        {"all there", 0, {0, 1, 2}},
        {"900 missing: the size comes from the others' own", IDB_PAGE_CLOSED, {kNoImage, 0, 1}},
        {"901 missing", IDB_PAGE_OPEN, {0, kNoImage, 1}},
        {"902 missing", IDB_DATABASE, {0, 1, kNoImage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browseReleaseBitmaps();
        missingBitmap = c.missing;
        browseLoadBitmaps(&resources);
        HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, self, nullptr);
        ASSERT_NE(nullptr, tree);
        HIMAGELIST images = browseCreateImages(tree);
        ASSERT_NE(nullptr, images);
        EXPECT_EQ(images, reinterpret_cast<HIMAGELIST>(SendMessageA(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0)));
        int width = 0, height = 0;
        EXPECT_TRUE(ImageList_GetIconSize(images, &width, &height));
        EXPECT_EQ(16, width);
        EXPECT_EQ(16, height);
        EXPECT_EQ(c.missing ? 2 : 3, ImageList_GetImageCount(images));
        EXPECT_EQ(c.images, std::vector<int>(browseState.images, browseState.images + BROWSE_IMAGE_COUNT));
        DestroyWindow(tree);
        ImageList_Destroy(images);
    }
    browseReleaseBitmaps();
    resources.resTerminate();
}
