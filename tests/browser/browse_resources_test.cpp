// What each browse takes and gives back: the bitmaps loaded once per process, one image
// list per dialog released when it ends, no growth of GDI and USER objects, and a
// pending service error shown with the dialog as owner.
#include <windows.h>
#include <commctrl.h>

#include "browsetest.h"
#include "foundation/res.h"
#include "foundation/services.h"
#include "importhook.h"

using namespace browsetest;
using support::DialogDriver;

namespace {

// Measures what a browse loads, creates and leaves behind. Hooks on the DLL's imports count bitmap
// and image-list calls and pass them on to the real functions, while another test compares the
// process's GDI and USER totals across browses. The last test sets a service error before browsing
// and checks the message box that results. The tests share this small workspace and mostly use a
// driver that just cancels.
const std::vector<Page> kPages = {{u8"営業"}};
const std::vector<Database> kDatabases = {{0, "Alpha", "srv01", "a\\alpha.tdb"}};

// The hooks are plain functions without a context argument, so their counts and the real addresses
// live in globals. The counts are reset before each round.
int bitmapLoads;
int imageListsCreated;
int imageListsDestroyed;
void* realLoadBitmap;
void* realCreate;
void* realDestroy;

// Must match LoadBitmapA in signature and calling convention, because the DLL calls it through its
// import entry.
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

// Holds a single Cancel step. The tests take a new driver for each browse.
DialogDriver Cancelled()
{
    DialogDriver driver(DialogCaption());
    driver.Then([](HWND dialog) { support::ClickButton(dialog, IDCANCEL); });
    return driver;
}

}  // namespace

TEST_F(BrowseTest, BitmapsAreLoadedOnceAndEachImageListIsReleased)
{
    InstallWorkspace(kPages, kDatabases);
    support::ImportHook loads(corvane, "user32.dll", "LoadBitmapA", reinterpret_cast<void*>(CountLoadBitmap));
    support::ImportHook creates(corvane, "comctl32.dll", "ImageList_Create", reinterpret_cast<void*>(CountCreate));
    support::ImportHook destroys(corvane, "comctl32.dll", "ImageList_Destroy", reinterpret_cast<void*>(CountDestroy));
    ASSERT_TRUE(loads.installed() && creates.installed() && destroys.installed());
    // The hooks are already active here, so these addresses must be set before the first browse. A
    // counted call would otherwise go through a null pointer.
    realLoadBitmap = loads.original;
    realCreate = creates.original;
    realDestroy = destroys.original;

    // Read before the loop, because bitmaps stay loaded for the whole process and an earlier test
    // may already have browsed.
    const int earlierBrowses = browsesInProcess;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        bitmapLoads = imageListsCreated = imageListsDestroyed = 0;
        DialogDriver driver = Cancelled();
        HostBuffers buffers;
        EXPECT_EQ(1, Browse(driver, buffers));
        bool first = round == 0 && earlierBrowses == 0;
        // Run alone, the rounds expect 3, 0 and 0 loads. After an earlier browse in the same
        // process they expect 0, 0 and 0.
        EXPECT_EQ(first ? 3 : 0, bitmapLoads);
        EXPECT_EQ(1, imageListsCreated);
        EXPECT_EQ(1, imageListsDestroyed);
    }
}

TEST_F(BrowseTest, RepeatedBrowsesKeepGdiAndUserObjectsLevel)
{
    InstallWorkspace(kPages, kDatabases);
    HANDLE self = GetCurrentProcess();
    DWORD gdiBefore = GetGuiResources(self, GR_GDIOBJECTS);
    DWORD userBefore = GetGuiResources(self, GR_USEROBJECTS);
    // GetGuiResources returns 0 on failure, so two zeros mean there is nothing to compare.
    if (gdiBefore == 0 && userBefore == 0)
        GTEST_SKIP() << "GetGuiResources gives no counts here (error " << GetLastError()
                     << "); the bitmap and image-list test covers the browse's own objects";
    DialogDriver first = Cancelled();
    HostBuffers buffers;
    Browse(first, buffers);  // may load the three cached bitmaps
    DWORD gdiAfterFirst = GetGuiResources(self, GR_GDIOBJECTS);
    DWORD userAfterFirst = GetGuiResources(self, GR_USEROBJECTS);
    // Allows for the three cached bitmaps and no other lasting GDI object.
    EXPECT_LE(gdiAfterFirst, gdiBefore + 3);
    for (int round = 0; round < 5; ++round) {
        DialogDriver driver = Cancelled();
        Browse(driver, buffers);
    }
    // The baseline is the count after the first browse, so the cached bitmaps do not disturb it.
    // One object left behind per browse would show as a difference of 5.
    EXPECT_EQ(gdiAfterFirst, GetGuiResources(self, GR_GDIOBJECTS));
    EXPECT_EQ(userAfterFirst, GetGuiResources(self, GR_USEROBJECTS));
}

// A pending error of the error service is shown once the dialog's initialisation is
// handled, owned by the dialog, and is then no longer pending.
TEST_F(BrowseTest, PendingServiceErrorIsShownOwnedByTheDialog)
{
    InstallWorkspace(kPages, kDatabases);
    res* resources = nullptr;
    ASSERT_EQ(1, servicesGetServicesRes(&resources));
    ASSERT_EQ(1, servicesErrorInitialize(resources));
    const int kOpenNotAvailable = 600;
    // Set before the browse starts, so the error is already pending when the dialog opens.
    servicesErrorSetError(kOpenNotAvailable);

    HWND dialogSeen = nullptr;
    DialogDriver driver(DialogCaption());
    driver.Then([&](HWND dialog) {
        // Kept only to compare with the box's owner. The window is gone by then.
        dialogSeen = dialog;
        support::ClickButton(dialog, IDCANCEL);
    });
    HostBuffers buffers;
    EXPECT_EQ(1, Browse(driver, buffers));
    // Read before the error service is terminated, so it shows that the browse itself cleared the
    // error.
    EXPECT_EQ(0, servicesErrorGetError());
    servicesErrorTerminate();

    ASSERT_EQ(1u, driver.boxes.size());
    EXPECT_EQ(Ansi(u8"Tambyは無効です"), driver.boxes[0].caption);
    EXPECT_EQ(Ansi(u8"[Tambyﾃﾞｰﾀﾍﾞｰｽを開く] はこのｼｽﾃﾑ上では無効です"), driver.boxes[0].text);
    EXPECT_EQ(dialogSeen, driver.boxes[0].owner);
    // Icons loaded with a null module are shared system icons, so loading one again gives a handle
    // that can be compared.
    EXPECT_EQ(LoadIconA(nullptr, IDI_HAND), driver.boxes[0].icon);
}
