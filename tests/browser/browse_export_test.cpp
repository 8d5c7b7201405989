// The browse dialog as other programs reach it: template 103 run with the exported
// procedure and a browse object of their own, and the listview members that are
// exported (and those that are not).
#include <windows.h>

#include "browser/listview.h"
#include "browsetest.h"
#include "resource.h"

using namespace browsetest;
using support::DialogDriver;

// Reaches the browse dialog and its object through the DLL's export table, as a separate program
// would. The first test runs the dialog template with the exported procedure and a listview it
// creates itself, presses OK, then cancels, and checks that nothing stays held. The second
// compares a list of names with what the DLL exports.
TEST_F(BrowseTest, ExportedProcedureRunsTheTemplateWithAnOwnBrowseObject)
{
    InstallWorkspace({{u8"営業"}}, {{0, "Alpha", "srv01", "a\\alpha.tdb"}});
    // The mangled name encodes the parameter types, so changing the procedure's signature makes
    // this lookup fail.
    auto procedure = reinterpret_cast<DLGPROC>(
        reinterpret_cast<void*>(GetProcAddress(corvane, "_Z24tdesktopBrowseDialogProcPvjjl@16")));
    ASSERT_NE(nullptr, procedure);
    listview* browse = new listview;
    ASSERT_EQ(1, browse->listviewInitialize());

    std::vector<std::string> titles;
    bool openAfterOk = false;
    DialogDriver driver(DialogCaption());
    driver.Then([&](HWND dialog) {
        std::vector<support::TreeItem> tree = support::ReadTree(Tree(dialog));
        if (!tree.empty())
            titles = Texts(tree[0].children);
        support::ClickButton(dialog, IDOK);  // no host buffers recorded: refused
    });
    // This step needs the dialog to have survived the refused OK. It records that before Cancel
    // closes the window.
    driver.Then([&](HWND dialog) {
        openAfterOk = IsWindowVisible(dialog) != 0;
        support::ClickButton(dialog, IDCANCEL);
    });
    // Starts at a value other than the expected 0, so the check below proves that the dialog call
    // set it.
    INT_PTR result = -1;
    driver.Run([&] {
        result = DialogBoxParamA(corvane, MAKEINTRESOURCEA(IDD_BROWSE), nullptr, procedure,
                                 reinterpret_cast<LPARAM>(browse));
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ(std::vector<std::string>{"Alpha"}, titles);
    EXPECT_TRUE(openAfterOk);
    ASSERT_EQ(1u, driver.boxes.size());
    EXPECT_EQ(Ansi(u8"ｴﾗｰ"), driver.boxes[0].caption);
    char highlight[HIGHLIGHT_SIZE] = {};
    EXPECT_EQ(0, browse->listviewGetHighlight(highlight));

    // The object is terminated before it is deleted, and NothingHeld is asked only after both.
    EXPECT_EQ(1, browse->listviewTerminate());
    delete browse;
    EXPECT_TRUE(NothingHeld());
    EXPECT_TRUE(support::ThreadDialogs().empty());
}

TEST(BrowserExports, ListviewExportsOnlyItsPublicOperations)
{
    // GetModuleHandleA does not load the DLL or add a reference, so it must already be in the
    // process and needs no FreeLibrary.
    HMODULE corvane = GetModuleHandleA("Corvane.dll");
    ASSERT_NE(nullptr, corvane);
    // Names carry their parameter types, so a changed signature needs a changed row. This matters
    // most for the false rows, which pass for any name that is not exported.
    struct Case { const char* name; bool exported; } cases[] = {
        {"_ZN8listviewC1Ev", true},
        {"_ZN8listviewD1Ev", true},
        {"_ZN8listview18listviewInitializeEv", true},
        {"_ZN8listview17listviewTerminateEv", true},
        {"_ZN8listview20listviewSetHighlightEPc", true},
        {"_ZN8listview20listviewGetHighlightEPc", true},
        {"_ZN8listview17listviewPutServerEPKc", false},
        {"_ZN8listview15listviewPutFileEPKc", false},
        {"_ZN8listview14listviewBrowseEv", false},
        {"_ZN8listview18listviewGetDesktopEPP7desktop", false},
        {"_Z24tdesktopBrowseDialogProcPvjjl@16", true},
        {"_Z16ldlistInitializev", true},
        {"GetDBInfoFromDesktop", true},
        {"DllMain", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.exported, GetProcAddress(corvane, c.name) != nullptr);
    }
}
