// Dialog placement (arithmetic and one real window) and bitmap recolouring.
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "corvane/foundation/placement.h"
#include "corvane/foundation/services.h"
#include "tests/support/bitmap.h"

// Covers where PlaceDialog puts a dialog, first as pure arithmetic on rectangles and then through
// servicesPositionDialog on a real window, and how servicesColorizeBitmap replaces one colour in a
// bitmap. The real-window test takes its expected position from PlaceDialog itself, so the table
// here is what pins down the numbers. The bitmap tests compare whole pixel lists before and after
// a call, which shows that the other colours are untouched.
TEST(CorvaneFoundationPlacement, Arithmetic)
{
    // Half of the spare width goes to the left and a third of the spare height above: 400 x 300 in
    // a 1024 x 740 work area gives 624 / 2 = 312 and 440 / 3 = 146. An axis on which the window
    // exceeds the work area uses the screen size instead, independently of the other axis.
    // Division truncates toward zero, so a width of 1101 on a 1024 screen gives -77 / 2 = -38.
    struct Case {
        const char* what;
        RECT window;
        RECT work;
        int screenWidth, screenHeight;
        POINT at;
    } cases[] = {
        {"example", {312, 0, 712, 300}, {0, 0, 1024, 740}, 1024, 768, {312, 146}},
        {"window anywhere", {-50, 900, 350, 1200}, {0, 0, 1024, 740}, 1024, 768, {312, 146}},
        {"work area offset", {0, 0, 400, 300}, {100, 30, 1124, 770}, 1280, 800, {412, 176}},
        {"spare truncated", {0, 0, 401, 302}, {0, 0, 1024, 740}, 1024, 768, {311, 146}},
        {"fits exactly", {0, 0, 1024, 740}, {0, 0, 1024, 740}, 1024, 768, {0, 0}},
        {"wider than work area", {0, 0, 900, 300}, {0, 0, 800, 600}, 1024, 768, {62, 100}},
        {"wider than screen", {0, 0, 1101, 300}, {0, 0, 800, 600}, 1024, 768, {-38, 100}},
        {"taller than work area", {0, 0, 400, 700}, {0, 0, 800, 600}, 1024, 768, {200, 22}},
        {"taller than screen", {0, 0, 400, 800}, {0, 0, 800, 600}, 1024, 768, {200, -10}},
        {"both", {0, 0, 1100, 800}, {0, 0, 800, 600}, 1024, 768, {-38, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const POINT at = PlaceDialog(c.window, c.work, c.screenWidth, c.screenHeight);
        EXPECT_EQ(c.at.x, at.x);
        EXPECT_EQ(c.at.y, at.y);
    }
}

TEST(CorvaneFoundationPlacement, MovesARealWindow)
{
    HWND window = CreateWindowExA(0, "STATIC", "placed", WS_POPUP, 5, 7, 240, 120, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    RECT before;
    GetWindowRect(window, &before);
    // Has to be computed before the call, from the same work area and screen size that the
    // function will find.
    const POINT expected = PlaceDialog(before, work, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));

    servicesPositionDialog(window);
    RECT after;
    GetWindowRect(window, &after);
    EXPECT_EQ(expected.x, after.left);
    EXPECT_EQ(expected.y, after.top);
    // Only the position may change; the window keeps its 240 x 120 size.
    EXPECT_EQ(240, after.right - after.left);
    EXPECT_EQ(120, after.bottom - after.top);

    DestroyWindow(window);
    servicesPositionDialog(window);  // no longer a window
    servicesPositionDialog(nullptr);
}

TEST(CorvaneFoundationColorize, OnlyTheChosenColourChanges)
{
    // almostGrey differs from grey by one in blue and must survive, since only an exact match is
    // replaced.
    const COLORREF red = RGB(255, 0, 0), grey = RGB(192, 192, 192), white = RGB(255, 255, 255),
                   blue = RGB(0, 0, 255), black = RGB(0, 0, 0), almostGrey = RGB(192, 192, 193);
    const std::vector<COLORREF> original = {red, grey, white, grey, black, almostGrey, grey, blue, white};
    struct Case { const char* what; COLORREF from, to; std::vector<COLORREF> after; } cases[] = {
        {"grey to green", grey, RGB(0, 128, 0), {red, RGB(0, 128, 0), white, RGB(0, 128, 0), black, almostGrey, RGB(0, 128, 0), blue, white}},
        {"white to window colour", white, GetSysColor(COLOR_WINDOW),
         {red, grey, GetSysColor(COLOR_WINDOW), grey, black, almostGrey, grey, blue, GetSysColor(COLOR_WINDOW)}},
        {"from equals to", grey, grey, original},
        {"absent colour", RGB(1, 2, 3), red, original},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HBITMAP bitmap = MakeBitmap(3, original);
        ASSERT_NE(nullptr, bitmap);
        // Confirms that the bitmap holds the intended colours to begin with, so a later difference
        // comes from the recolouring.
        ASSERT_EQ(original, ReadPixels(bitmap));
        servicesColorizeBitmap(bitmap, c.from, c.to);
        EXPECT_EQ(c.after, ReadPixels(bitmap));
        DeleteObject(bitmap);
    }
    servicesColorizeBitmap(nullptr, grey, red);
}

TEST(CorvaneFoundationColorize, BitmapSelectedElsewhereIsLeftAlone)
{
    const std::vector<COLORREF> original = {RGB(192, 192, 192), RGB(0, 0, 0)};
    HBITMAP bitmap = MakeBitmap(2, original);
    HDC holder = CreateCompatibleDC(nullptr);
    // A bitmap can be selected into only one device context at a time. While holder has it, the
    // function cannot select it for drawing and has to leave the pixels alone.
    HGDIOBJ previous = SelectObject(holder, bitmap);
    servicesColorizeBitmap(bitmap, RGB(192, 192, 192), RGB(255, 0, 0));
    // The bitmap must be released from holder before it can be read through another context or
    // deleted.
    SelectObject(holder, previous);
    DeleteDC(holder);
    EXPECT_EQ(original, ReadPixels(bitmap));
    DeleteObject(bitmap);
}
