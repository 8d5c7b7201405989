// res: borrowed and loaded modules, strings, recoloured bitmaps; the per-process
// service resource registry.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvane/foundation/res.h"
#include "corvane/foundation/services.h"
#include "tests/corvane/foundation/testres/testres.h"
#include "tests/support/bitmap.h"

namespace {

// A bare file name serves both to load the module and to look it up with GetModuleHandleA, which
// is how the tests tell whether it is in the process.
const char* kTestModule = "testres.dll";

// grey16.bmp, 8 x 2, top row first; 7 is light grey (192, 192, 192).
const COLORREF kPalette[16] = {
    RGB(0, 0, 0), RGB(128, 0, 0), RGB(0, 128, 0), RGB(128, 128, 0), RGB(0, 0, 128), RGB(128, 0, 128),
    RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0),
    RGB(255, 255, 0), RGB(0, 0, 255), RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
// Each number is an index into kPalette. Index 7 occurs seven times, at columns 0, 2 and 6 of the
// top row and 1, 2, 3 and 7 of the bottom one.
const int kPixels[2][8] = {{7, 0, 7, 15, 9, 8, 7, 12}, {15, 7, 7, 7, 0, 0, 10, 7}};

// Builds the pixels row by row from the top and replaces index 7 alone, so the comparison also
// catches recolouring that touches another colour.
std::vector<COLORREF> Expected(COLORREF greyBecomes)
{
    std::vector<COLORREF> colors;
    for (const auto& row : kPixels)
        for (int index : row)
            colors.push_back(index == 7 ? greyBecomes : kPalette[index]);
    return colors;
}

}  // namespace

TEST(CorvaneFoundationRes, BorrowedInstance)
{
    // GetModuleHandleA adds no reference, so there is nothing to free here.
    HMODULE corvane = GetModuleHandleA("Corvane.dll");
    ASSERT_NE(nullptr, corvane);
    res fresh;
    // The cast selects the overload that takes a module handle rather than the one that takes a
    // path.
    EXPECT_EQ(0, fresh.resInitialize(static_cast<void*>(nullptr)));
    EXPECT_EQ(nullptr, fresh.resGetInstance());

    res borrowed;
    ASSERT_EQ(1, borrowed.resInitialize(static_cast<void*>(corvane)));
    EXPECT_EQ(1, borrowed.resInitialize(static_cast<void*>(nullptr)));  // keeps the handle
    EXPECT_EQ(corvane, borrowed.resGetInstance());
    char text[RESOURCE_STRING_SIZE] = "";
    EXPECT_EQ(1, borrowed.resLoadString(601, text));
    EXPECT_STREQ("Tamby\x82\xCD\x96\xB3\x8C\xF8\x82\xC5\x82\xB7", text);
    // The 0 is the normal result and not a failure, as it is for a loaded module below; what
    // termination did shows in the handle and in the loader's view of the module.
    EXPECT_EQ(0, borrowed.resTerminate());
    EXPECT_EQ(corvane, borrowed.resGetInstance());  // a borrowed handle stays recorded
    EXPECT_EQ(corvane, GetModuleHandleA("Corvane.dll"));
}

TEST(CorvaneFoundationRes, LoadedByPath)
{
    // The module must be absent at the start, otherwise its absence after resTerminate would not
    // prove that this object held the only reference.
    ASSERT_EQ(nullptr, GetModuleHandleA(kTestModule));
    res loaded;
    ASSERT_EQ(1, loaded.resInitialize(kTestModule));
    EXPECT_NE(nullptr, loaded.resGetInstance());
    EXPECT_EQ(loaded.resGetInstance(), GetModuleHandleA(kTestModule));
    EXPECT_EQ(0, loaded.resTerminate());
    EXPECT_EQ(nullptr, loaded.resGetInstance());
    EXPECT_EQ(nullptr, GetModuleHandleA(kTestModule));  // freed
    EXPECT_EQ(0, loaded.resTerminate());                 // still 0, nothing to free

    res missing;
    // A failed load leaves a null instance, and terminating such an object is allowed.
    EXPECT_EQ(0, missing.resInitialize("no-such-module.dll"));
    EXPECT_EQ(nullptr, missing.resGetInstance());
    missing.resTerminate();

    res never;
    EXPECT_EQ(0, never.resTerminate());
}

TEST(CorvaneFoundationRes, Strings)
{
    res module;
    ASSERT_EQ(1, module.resInitialize(kTestModule));
    // The long string comes back as RESOURCE_STRING_SIZE - 1 characters plus the terminator.
    struct Case { int id; int result; std::string text; } cases[] = {
        {IDS_TEST_PLAIN, 1, "one"},
        // 表示ﾃｽﾄ\ : trail bytes 0x5C and half-width katakana.
        {IDS_TEST_JAPANESE, 1, "\x95\x5C\x8E\xA6\xC3\xBD\xC4\x5C"},
        {IDS_TEST_LONG, 1, std::string(RESOURCE_STRING_SIZE - 1, 'a')},
        {IDS_TEST_MISSING, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        char buffer[RESOURCE_STRING_SIZE + 16];
        // The 16 spare bytes keep their X unless a load writes past the size it may use.
        memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(c.result, module.resLoadString(c.id, buffer));
        if (c.result) {
            EXPECT_EQ(c.text, std::string(buffer));
        }
        EXPECT_EQ('X', buffer[RESOURCE_STRING_SIZE]);  // nothing beyond 256 bytes
    }
    char untouched[8] = "keep";
    // Id 0 is refused before the buffer is touched, so the earlier text survives.
    EXPECT_EQ(0, module.resLoadString(0, untouched));
    EXPECT_STREQ("keep", untouched);
    EXPECT_EQ(0, module.resLoadString(IDS_TEST_PLAIN, nullptr));
    module.resTerminate();

    res constructed;
    // Without a module there is nothing to load from, even for an id that exists in the test
    // module.
    EXPECT_EQ(0, constructed.resLoadString(IDS_TEST_PLAIN, untouched));
}

TEST(CorvaneFoundationRes, Bitmaps)
{
    res module;
    ASSERT_EQ(1, module.resInitialize(kTestModule));
    const COLORREF buttonFace = GetSysColor(COLOR_BTNFACE);
    // If the system's button face were this light grey, both rows of the table would expect the
    // same pixels and the second would prove nothing.
    ASSERT_NE(RGB(192, 192, 192), buttonFace) << "the recolouring would not show";
    struct Case { const char* what; int colorize; COLORREF grey; } cases[] = {
        {"as stored", 0, RGB(192, 192, 192)},
        {"light grey to button face", 1, buttonFace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* bitmap = nullptr;
        ASSERT_EQ(1, module.resLoadBitmap(IDB_TEST_GREY, &bitmap, c.colorize));
        ASSERT_NE(nullptr, bitmap);
        EXPECT_EQ(Expected(c.grey), ReadPixels(static_cast<HBITMAP>(bitmap)));
        // The caller owns the bitmap it receives, so each pass deletes its own.
        DeleteObject(static_cast<HBITMAP>(bitmap));
    }

    // The value 1 stands for an untouched output. A missing bitmap overwrites it with null, while
    // id 0 is refused before the output is written.
    void* bitmap = reinterpret_cast<void*>(1);
    EXPECT_EQ(0, module.resLoadBitmap(IDB_TEST_MISSING, &bitmap, 1));
    EXPECT_EQ(nullptr, bitmap);
    bitmap = reinterpret_cast<void*>(1);
    EXPECT_EQ(0, module.resLoadBitmap(0, &bitmap, 0));
    EXPECT_EQ(reinterpret_cast<void*>(1), bitmap);
    EXPECT_EQ(0, module.resLoadBitmap(IDB_TEST_GREY, nullptr, 0));
    module.resTerminate();
}

// Corvane's entry point created this process's service resource; the test takes the
// registry through empty and back, and leaves one entry for the detach.
TEST(CorvaneFoundationServicesRes, RegistryLifecycle)
{
    HMODULE corvane = GetModuleHandleA("Corvane.dll");
    res* first = nullptr;
    ASSERT_EQ(1, servicesGetServicesRes(&first));
    EXPECT_EQ(corvane, first->resGetInstance());
    EXPECT_EQ(0, servicesGetServicesRes(nullptr));

    // One call removes all entries of this process: it returns 1 if there were some, and the next
    // call finds none and returns 0.
    EXPECT_EQ(1, servicesServicesResTerminate());
    res* none = reinterpret_cast<res*>(1);
    EXPECT_EQ(0, servicesGetServicesRes(&none));
    EXPECT_EQ(reinterpret_cast<res*>(1), none);  // left alone
    EXPECT_EQ(0, servicesServicesResTerminate());  // nothing left; the registry ends

    // Initialised again after it ended; a second entry does not replace the first.
    ASSERT_EQ(1, servicesServicesResInitialize(nullptr));
    res* again = nullptr;
    ASSERT_EQ(1, servicesGetServicesRes(&again));
    ASSERT_EQ(1, servicesServicesResInitialize(const_cast<char*>("ignored")));
    res* still = nullptr;
    ASSERT_EQ(1, servicesGetServicesRes(&still));
    // Lookup yields the entry added first, so pointers obtained before a second initialisation
    // still match.
    EXPECT_EQ(again, still);
    char text[RESOURCE_STRING_SIZE] = "";
    // The new entry reads the same string 601 that the borrowed Corvane handle gives above.
    EXPECT_EQ(1, still->resLoadString(601, text));

    EXPECT_EQ(1, servicesServicesResTerminate());  // both entries
    EXPECT_EQ(0, servicesGetServicesRes(&still));
    // Puts back the single entry that the process had when the test began.
    ASSERT_EQ(1, servicesServicesResInitialize(nullptr));
}
