// What each browse takes and gives back: the bitmaps loaded once per process, one image
// list per dialog released when it ends, no growth of GDI objects and windows, and a
// pending service error shown with the dialog as owner.
#include <windows.h>
#include <commctrl.h>

#include "corvane/foundation/res.h"
#include "corvane/foundation/services.h"
#include "tests/support/browsefixture.h"
#include "tests/support/guiobjects.h"
#include "tests/support/importtable.h"

using namespace browsetest;
using support::DialogDriver;

namespace {

const std::vector<Page> kPages = {{u8"営業"}};
const std::vector<Database> kDatabases = {{0, "Alpha", "srv01", "a\\alpha.tdb"}};

int bitmapLoads;
int imageListsCreated;
int imageListsDestroyed;
void* realLoadBitmap;
void* realCreate;
void* realDestroy;

HBITMAP WINAPI CountLoadBitmap(HINSTANCE module, LPCSTR name)
{
    ++bitmapLoads;
    return reinterpret_cast<HBITMAP(WINAPI*)(HINSTANCE, LPCSTR)>(realLoadBitmap)(module, name);
}

HIMAGELIST WINAPI CountCreate(int cx, int cy, UINT flags, int initial, int grow)
{
    ++imageListsCreated;
    return reinterpret_cast<HIMAGELIST(WINAPI*)(int, int, UINT, int, int)>(realCreate)(cx, cy, flags, initial, grow);
}

BOOL WINAPI CountDestroy(HIMAGELIST list)
{
    ++imageListsDestroyed;
    return reinterpret_cast<BOOL(WINAPI*)(HIMAGELIST)>(realDestroy)(list);
}

DialogDriver Cancelled()
{
    DialogDriver driver(DialogCaption());
    driver.Then([](HWND dialog) { support::ClickButton(dialog, IDCANCEL); });
    return driver;
}

}  // namespace

TEST_F(CorvaneBrowserDialog, BitmapsAreLoadedOnceAndEachImageListIsReleased)
{
    InstallWorkspace(kPages, kDatabases);
    support::ImportHook loads(corvane, "user32.dll", "LoadBitmapA", reinterpret_cast<void*>(CountLoadBitmap));
    support::ImportHook creates(corvane, "comctl32.dll", "ImageList_Create", reinterpret_cast<void*>(CountCreate));
    support::ImportHook destroys(corvane, "comctl32.dll", "ImageList_Destroy", reinterpret_cast<void*>(CountDestroy));
    ASSERT_TRUE(loads.Installed() && creates.Installed() && destroys.Installed());
    realLoadBitmap = loads.Original();
    realCreate = creates.Original();
    realDestroy = destroys.Original();

    // The bitmaps are cached for the process: whether its first dialog ran before this
    // test depends on the tests before it, so the first round loads all three or none.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        bitmapLoads = imageListsCreated = imageListsDestroyed = 0;
        DialogDriver driver = Cancelled();
        HostBuffers buffers;
        EXPECT_EQ(1, Browse(driver, buffers));
        if (round == 0)
            EXPECT_TRUE(bitmapLoads == 0 || bitmapLoads == 3) << bitmapLoads << " bitmaps loaded";
        else
            EXPECT_EQ(0, bitmapLoads);
        EXPECT_EQ(1, imageListsCreated);
        EXPECT_EQ(1, imageListsDestroyed);
    }
}

// The first browse of a process loads the three cached bitmaps, and Wine keeps objects
// of its own for the process's first dialog (cached device contexts, system colour
// brushes): the level is taken after it.
TEST_F(CorvaneBrowserDialog, RepeatedBrowsesKeepGdiAndUserObjectsLevel)
{
    InstallWorkspace(kPages, kDatabases);
    ASSERT_GE(support::CountGdiObjects(), 0) << "GDI objects cannot be counted in this process";
    DialogDriver first = Cancelled();
    HostBuffers buffers;
    EXPECT_EQ(1, Browse(first, buffers));
    const long gdiObjects = support::CountGdiObjects();
    const long windows = support::CountWindows();
    for (int round = 0; round < 5; ++round) {
        DialogDriver driver = Cancelled();
        EXPECT_EQ(1, Browse(driver, buffers));
    }
    EXPECT_EQ(gdiObjects, support::CountGdiObjects());
    EXPECT_EQ(windows, support::CountWindows());
}

// A pending error of the error service is shown once the dialog's initialisation is
// handled, owned by the dialog, and is then no longer pending.
TEST_F(CorvaneBrowserDialog, PendingServiceErrorIsShownOwnedByTheDialog)
{
    InstallWorkspace(kPages, kDatabases);
    res* resources = nullptr;
    ASSERT_EQ(1, servicesGetServicesRes(&resources));
    ASSERT_EQ(1, servicesErrorInitialize(resources));
    const int kOpenNotAvailable = 600;
    servicesErrorSetError(kOpenNotAvailable);

    HWND dialogSeen = nullptr;
    DialogDriver driver(DialogCaption());
    driver.Then([&](HWND dialog) {
        dialogSeen = dialog;
        support::ClickButton(dialog, IDCANCEL);
    });
    HostBuffers buffers;
    EXPECT_EQ(1, Browse(driver, buffers));
    EXPECT_EQ(0, servicesErrorGetError());
    servicesErrorTerminate();

    ASSERT_EQ(1u, driver.boxes.size());
    EXPECT_EQ(Ansi(u8"Tambyは無効です"), driver.boxes[0].caption);
    EXPECT_EQ(Ansi(u8"[Tambyﾃﾞｰﾀﾍﾞｰｽを開く] はこのｼｽﾃﾑ上では無効です"), driver.boxes[0].text);
    EXPECT_EQ(dialogSeen, driver.boxes[0].owner);
    EXPECT_EQ(LoadIconA(nullptr, IDI_HAND), driver.boxes[0].icon);
}
