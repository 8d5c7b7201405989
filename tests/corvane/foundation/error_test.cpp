// The error service: the box appears only when text and caption both load, is owned
// by the given window, task-modal with the error icon, and clears the pending error.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvane/foundation/instance.h"
#include "corvane/foundation/res.h"
#include "corvane/foundation/services.h"
#include "tests/corvane/foundation/testres/testres.h"

namespace {

struct Box {
    std::string caption;
    std::string text;
    HWND owner;
    bool hasIcon;
    bool probeEnabled;  // whether another window of the thread was usable meanwhile
};

std::vector<Box> boxes;
HWND probe;

BOOL CALLBACK CatchBox(HWND window, LPARAM)
{
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "#32770") != 0 || !IsWindowVisible(window))
        return TRUE;
    Box box;
    char buffer[512] = "";
    GetWindowTextA(window, buffer, sizeof buffer);
    box.caption = buffer;
    buffer[0] = '\0';
    GetDlgItemTextA(window, 0xFFFF, buffer, sizeof buffer);
    box.text = buffer;
    box.owner = GetWindow(window, GW_OWNER);
    HICON hand = LoadIconA(nullptr, IDI_HAND);
    box.hasIcon = false;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)) == hand)
            box.hasIcon = true;
    box.probeEnabled = probe && IsWindowEnabled(probe);
    boxes.push_back(box);
    EndDialog(window, IDOK);
    return TRUE;
}

// Runs inside the box's modal loop: reads every shown box of this thread and closes it.
void CALLBACK CatchBoxes(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), CatchBox, 0);
}

class CorvaneFoundationError : public ::testing::Test {
protected:
    void SetUp() override
    {
        servicesErrorTerminate();
        boxes.clear();
        timer = SetTimer(nullptr, 0, 20, CatchBoxes);
        ASSERT_NE(0u, timer);
        ASSERT_EQ(1, module.resInitialize("testres.dll"));
        probe = CreateWindowExA(0, "STATIC", "probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, probe);
    }
    void TearDown() override
    {
        servicesErrorTerminate();
        KillTimer(nullptr, timer);
        DestroyWindow(probe);
        probe = nullptr;
        module.resTerminate();
    }

    UINT_PTR timer = 0;
    res module;
};

}  // namespace

TEST_F(CorvaneFoundationError, NothingShownWithoutResourceOrError)
{
    servicesErrorSetError(IDS_TEST_ERROR);
    servicesErrorDisplay(nullptr);  // no error resource
    EXPECT_EQ(IDS_TEST_ERROR, servicesErrorGetError());

    EXPECT_EQ(0, servicesErrorInitialize(nullptr));
    EXPECT_EQ(0, servicesErrorGetError());  // cleared all the same
    EXPECT_EQ(1, servicesErrorInitialize(&module));
    servicesErrorDisplay(nullptr);  // no error
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CorvaneFoundationError, ShownOnlyWhenBothStringsLoad)
{
    ASSERT_EQ(1, servicesErrorInitialize(&module));
    struct Case { const char* what; int error; bool shown; const char* caption; const char* text; } cases[] = {
        {"caption missing", IDS_TEST_TEXT_ONLY, false, "", ""},
        {"both missing", IDS_TEST_MISSING, false, "", ""},
        {"text and caption", IDS_TEST_ERROR, true, "\xB4\xD7\xB0\x82\xCC\x95\x5C\x91\xE8", "\xB4\xD7\xB0\x82\xCC\x96\x7B\x95\xB6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        servicesErrorSetError(c.error);
        servicesErrorDisplay(probe);
        ASSERT_EQ(c.shown ? 1u : 0u, boxes.size());
        EXPECT_EQ(c.shown ? 0 : c.error, servicesErrorGetError());
        if (!c.shown)
            continue;
        EXPECT_EQ(c.caption, boxes[0].caption);
        EXPECT_EQ(c.text, boxes[0].text);
        EXPECT_EQ(probe, boxes[0].owner);
        EXPECT_TRUE(boxes[0].hasIcon);
    }
}

TEST_F(CorvaneFoundationError, CorvanePairWithoutOwnerIsTaskModal)
{
    // Corvane is linked into this program: its module is the program's own.
    HMODULE own = static_cast<HMODULE>(servicesGetInstance());
    res corvane;
    ASSERT_EQ(1, corvane.resInitialize(static_cast<void*>(own)));
    ASSERT_EQ(1, servicesErrorInitialize(&corvane));
    servicesErrorSetError(600);
    servicesErrorDisplay(nullptr);
    ASSERT_EQ(1u, boxes.size());
    char text[256], caption[256];
    LoadStringA(own, 600, text, sizeof text);
    LoadStringA(own, 601, caption, sizeof caption);
    EXPECT_EQ(std::string(text), boxes[0].text);
    EXPECT_EQ(std::string(caption), boxes[0].caption);
    EXPECT_EQ(nullptr, boxes[0].owner);
    EXPECT_FALSE(boxes[0].probeEnabled);  // task-modal: the thread's other windows wait
    EXPECT_TRUE(IsWindowEnabled(probe));
    EXPECT_EQ(0, servicesErrorGetError());

    // After termination the resource is forgotten: nothing more is shown.
    EXPECT_EQ(1, servicesErrorTerminate());
    servicesErrorSetError(600);
    servicesErrorDisplay(nullptr);
    EXPECT_EQ(1u, boxes.size());
    corvane.resTerminate();
}
