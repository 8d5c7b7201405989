// The browse dialog as other programs reach it: template 103 run with the exported
// procedure and a browse object of their own, and a host that calls in again while the
// dialog is open.
#include <windows.h>

#include "corvane/browser/listview.h"
#include "corvane/resources/resource.h"
#include "tests/support/browsefixture.h"

using namespace browsetest;
using support::DialogDriver;

TEST_F(CorvaneBrowserDialog, ExportedProcedureRunsTheTemplateWithAnOwnBrowseObject)
{
    InstallWorkspace({{u8"営業"}}, {{0, "Alpha", "srv01", "a\\alpha.tdb"}});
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
    driver.Then([&](HWND dialog) {
        openAfterOk = IsWindowVisible(dialog) != 0;
        support::ClickButton(dialog, IDCANCEL);
    });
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

    EXPECT_EQ(1, browse->listviewTerminate());
    baseDelete(browse);
    EXPECT_TRUE(NothingHeld());
    EXPECT_TRUE(support::ThreadDialogs().empty());
}

// One browse at a time: a call that comes in from a timer during the modal loop (the
// driver's steps run from one) returns 0 at once and writes nothing, and the open
// dialog goes on as before.
TEST_F(CorvaneBrowserDialog, CallDuringTheDialogIsRefused)
{
    InstallWorkspace({{u8"営業"}}, {{0, "Alpha", "srv01", "a\\alpha.tdb"}, {0, "Beta", "srv02", "b\\beta.tdb"}});
    auto call = reinterpret_cast<int(WINAPI*)(char*, unsigned long, char*, unsigned long)>(
        reinterpret_cast<void*>(GetProcAddress(corvane, "GetDBInfoFromDesktop")));
    ASSERT_NE(nullptr, call);

    HostBuffers inner;
    int innerResult = -1;
    size_t dialogsAfterCall = 0;
    std::vector<support::TreeItem> before, after;
    DialogDriver driver(DialogCaption());
    driver.Then([&](HWND dialog) {
        before = support::ReadTree(Tree(dialog));
        innerResult = call(&inner.server[0], inner.serverLength, &inner.file[0], inner.fileLength);
        dialogsAfterCall = support::ThreadDialogs().size();
    });
    driver.Then([&](HWND dialog) {
        after = support::ReadTree(Tree(dialog));
        support::SelectTreeItem(Tree(dialog), support::FindTreeItem(Tree(dialog), {Ansi(u8"営業"), "Beta"}));
        support::ClickButton(dialog, IDOK);
    });
    HostBuffers outer;
    EXPECT_EQ(1, Browse(driver, outer));
    EXPECT_EQ(2u, driver.stepsRun);
    EXPECT_TRUE(driver.boxes.empty());  // the inner call showed no window of its own
    EXPECT_EQ(0, innerResult);
    EXPECT_EQ(1u, dialogsAfterCall);
    EXPECT_EQ(Unwritten(), inner.server);
    EXPECT_EQ(Unwritten(), inner.file);

    ASSERT_EQ(1u, before.size());
    ASSERT_EQ(1u, after.size());
    EXPECT_EQ(Texts(before[0].children), Texts(after[0].children));
    EXPECT_EQ(std::vector<std::string>({"Alpha", "Beta"}), Texts(after[0].children));
    EXPECT_EQ(Written("srv02", 260), outer.server);
    EXPECT_EQ(Written("b\\beta.tdb", 260), outer.file);

    // Once the dialog has ended, the next call browses again.
    DialogDriver next(DialogCaption());
    next.Then([](HWND dialog) { support::ClickButton(dialog, IDCANCEL); });
    HostBuffers again;
    EXPECT_EQ(1, Browse(next, again));
    EXPECT_TRUE(next.sawDialog);
}
