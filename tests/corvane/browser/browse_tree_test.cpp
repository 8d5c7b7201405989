// What the browse dialog shows: the workspace tree (order, texts, images, the item
// selected at the start), the folder images following expansion, the empty tree
// without a client or workspace, and the layout of the running dialog.
#include <windows.h>
#include <commctrl.h>

#include "tests/support/browsefixture.h"

using namespace browsetest;
using support::DialogDriver;
using support::TreeItem;

namespace {

// Page 0 holds databases out of title order (one title twice), page 1 none, page 2 is
// unnamed. Page names are chosen so that workspace order is not sorted order.
const std::vector<Page> kPages = {{u8"Zeta営業"}, {u8"Empty"}, {u8"ignored", false}};
const std::vector<Database> kDatabases = {
    {0, u8"Gamma", "srv01", "g\\gamma.tdb"},
    {0, u8"alpha", "srv01", "a\\alpha.tdb"},
    {2, u8"日報", "srv02", u8"日報\\daily.tdb"},
    {0, u8"Beta", "srv01", "b\\beta.tdb"},
    {0, u8"alpha", "srv03", "a\\second.tdb"},
};

}  // namespace

TEST_F(CorvaneBrowserDialog, TreeShowsPagesInWorkspaceOrderAndDatabasesByTitle)
{
    InstallWorkspace(kPages, kDatabases);
    std::vector<TreeItem> tree;
    HWND focus = nullptr, ok = nullptr;
    int imageCount = 0, imageWidth = 0, imageHeight = 0;
    DialogDriver driver(DialogCaption());
    driver.Then([&](HWND dialog) {
        tree = support::ReadTree(Tree(dialog));
        focus = GetFocus();
        ok = GetDlgItem(dialog, IDOK);
        auto images = reinterpret_cast<HIMAGELIST>(SendMessageA(Tree(dialog), TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
        imageCount = ImageList_GetImageCount(images);
        ImageList_GetIconSize(images, &imageWidth, &imageHeight);
        support::ClickButton(dialog, IDCANCEL);
    });
    HostBuffers buffers;
    EXPECT_EQ(1, Browse(driver, buffers));

    ASSERT_EQ(2u, tree.size());
    EXPECT_EQ((std::vector<std::string>{Ansi(u8"Zeta営業"), "(tab 3)"}), Texts(tree));
    EXPECT_EQ((std::vector<std::string>{"alpha", "alpha", "Beta", "Gamma"}), Texts(tree[0].children));
    EXPECT_EQ((std::vector<std::string>{Ansi(u8"日報")}), Texts(tree[1].children));
    EXPECT_NE(tree[0].children[0].param, tree[0].children[1].param);  // duplicates are two nodes

    // The first database of the first page shown is selected, which opens its page.
    EXPECT_TRUE(tree[0].children[0].selected);
    EXPECT_TRUE(tree[0].expanded);
    EXPECT_FALSE(tree[1].expanded);
    EXPECT_EQ(ok, focus);  // a database was selected: the focus goes to OK

    EXPECT_EQ(3, imageCount);
    EXPECT_EQ(16, imageWidth);
    EXPECT_EQ(16, imageHeight);
    struct Expected { const TreeItem& item; int image; } images[] = {
        {tree[0], kOpenImage}, {tree[1], kClosedImage},
        {tree[0].children[0], kDatabaseImage}, {tree[0].children[3], kDatabaseImage},
        {tree[1].children[0], kDatabaseImage},
    };
    for (const Expected& e : images) {
        SCOPED_TRACE(e.item.text);
        EXPECT_EQ(e.image, e.item.image);
        EXPECT_EQ(e.image, e.item.selectedImage);
    }
    EXPECT_EQ(Unwritten(), buffers.server);
    EXPECT_EQ(Unwritten(), buffers.file);
}

// Double-clicking a page opens or closes it, with the open or closed folder, and is no
// choice: the dialog stays open and nothing is written. OK on a page likewise.
TEST_F(CorvaneBrowserDialog, PagesOpenAndCloseWithTheirFolderImage)
{
    InstallWorkspace(kPages, kDatabases);
    struct Seen { bool open; int image; int selectedImage; bool dialogOpen; };
    std::vector<Seen> seen;
    auto record = [&](HWND dialog, HTREEITEM page) {
        TreeItem item = support::ReadTreeItem(Tree(dialog), page);
        seen.push_back({item.expanded, item.image, item.selectedImage, IsWindow(dialog) != 0});
    };
    auto page = [](HWND dialog, int index) {
        HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageA(Tree(dialog), TVM_GETNEXTITEM, TVGN_ROOT, 0));
        for (int i = 0; i < index; ++i)
            item = reinterpret_cast<HTREEITEM>(
                SendMessageA(Tree(dialog), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
        return item;
    };
    HWND focusAfterOk = nullptr;
    DialogDriver driver(DialogCaption());
    driver.Then([&](HWND d) { support::DoubleClickTreeItem(Tree(d), page(d, 0)); })  // close the open page
        .Then([&](HWND d) { record(d, page(d, 0)); support::DoubleClickTreeItem(Tree(d), page(d, 0)); })
        .Then([&](HWND d) { record(d, page(d, 0)); support::DoubleClickTreeItem(Tree(d), page(d, 1)); })
        .Then([&](HWND d) {
            record(d, page(d, 1));
            support::SelectTreeItem(Tree(d), page(d, 1));
            support::ClickButton(d, IDOK);
        })
        .Then([&](HWND d) {
            focusAfterOk = GetFocus();
            record(d, page(d, 1));
            support::ClickButton(d, IDCANCEL);
        });
    HostBuffers buffers;
    EXPECT_EQ(1, Browse(driver, buffers));
    EXPECT_EQ(5u, driver.stepsRun);
    ASSERT_EQ(4u, seen.size());
    struct Expected { const char* name; bool open; int image; } expected[] = {
        {"first page closed", false, kClosedImage},
        {"first page opened again", true, kOpenImage},
        {"second page opened", true, kOpenImage},
        {"OK on a page", true, kOpenImage},
    };
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(expected[i].open, seen[i].open);
        EXPECT_EQ(expected[i].image, seen[i].image);
        EXPECT_EQ(expected[i].image, seen[i].selectedImage);
        EXPECT_TRUE(seen[i].dialogOpen);
    }
    EXPECT_TRUE(driver.boxes.empty());
    EXPECT_NE(nullptr, focusAfterOk);
    EXPECT_EQ(Unwritten(), buffers.server);
    EXPECT_EQ(Unwritten(), buffers.file);
}

// Without a client, a workspace file or a page with databases, the tree stays empty,
// no message is shown, and OK ends the dialog with nothing written.
TEST_F(CorvaneBrowserDialog, EmptyTreeWhenNothingCanBeShown)
{
    struct Case { const char* name; bool install; bool workspace; bool databases; } cases[] = {
        {"no client installed", false, false, false},
        {"no workspace file", true, false, false},
        {"pages without databases", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.install)
            UninstallClient();
        if (c.workspace)
            InstallWorkspace(kPages, {});
        size_t items = 99;
        HWND focus = nullptr, tree = nullptr;
        DialogDriver driver(DialogCaption());
        driver.Then([&](HWND dialog) {
            tree = Tree(dialog);
            items = support::ReadTree(tree).size();
            focus = GetFocus();
            support::ClickButton(dialog, IDOK);
        });
        HostBuffers buffers;
        EXPECT_EQ(1, Browse(driver, buffers));
        EXPECT_TRUE(driver.sawDialog);
        EXPECT_EQ(0u, items);
        EXPECT_EQ(tree, focus);  // nothing selected: the focus stays on the tree
        EXPECT_TRUE(driver.boxes.empty());
        EXPECT_EQ(Unwritten(), buffers.server);
        EXPECT_EQ(Unwritten(), buffers.file);
        ASSERT_TRUE(support::RegisterClient(client));
    }
}

// The running dialog: its client area and every control where the template puts them,
// in dialog units, with the texts and the tree class of the template.
TEST_F(CorvaneBrowserDialog, LayoutFollowsTheTemplateInDialogUnits)
{
    // Position and size in dialog units, mapped apart as the dialog manager does.
    struct Control { int id; RECT units; const char* className; std::string text; };
    const Control controls[] = {
        {IDOK, {158, 4, 40, 12}, "Button", "OK"},
        {IDCANCEL, {158, 20, 40, 12}, "Button", Ansi(u8"ｷｬﾝｾﾙ")},
        {kTreeId, {4, 4, 150, 117}, "SysTreeView32", ""},
    };
    struct Seen { RECT expected; RECT actual; std::string className; std::string text; LONG style; };
    std::vector<Seen> seen;
    RECT clientArea = {}, clientExpected = {0, 0, 202, 125};
    DialogDriver driver(DialogCaption());
    driver.Then([&](HWND dialog) {
        GetClientRect(dialog, &clientArea);
        MapDialogRect(dialog, &clientExpected);
        for (const Control& c : controls) {
            HWND control = GetDlgItem(dialog, c.id);
            Seen s = {c.units, {}, "", "", 0};
            MapDialogRect(dialog, &s.expected);
            s.expected.right += s.expected.left;
            s.expected.bottom += s.expected.top;
            GetWindowRect(control, &s.actual);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&s.actual), 2);
            char text[64] = {};
            GetClassNameA(control, text, sizeof text);
            s.className = text;
            GetWindowTextA(control, text, sizeof text);
            s.text = text;
            s.style = GetWindowLongA(control, GWL_STYLE);
            seen.push_back(s);
        }
        support::ClickButton(dialog, IDCANCEL);
    });
    HostBuffers buffers;
    EXPECT_EQ(1, Browse(driver, buffers));
    EXPECT_EQ(clientExpected.right, clientArea.right);
    EXPECT_EQ(clientExpected.bottom, clientArea.bottom);
    ASSERT_EQ(3u, seen.size());
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(controls[i].id);
        EXPECT_EQ(seen[i].expected.left, seen[i].actual.left);
        EXPECT_EQ(seen[i].expected.top, seen[i].actual.top);
        EXPECT_EQ(seen[i].expected.right, seen[i].actual.right);
        EXPECT_EQ(seen[i].expected.bottom, seen[i].actual.bottom);
        EXPECT_EQ(0, lstrcmpiA(controls[i].className, seen[i].className.c_str()));
        if (controls[i].id != kTreeId) {
            EXPECT_EQ(controls[i].text, seen[i].text);
        }
    }
    EXPECT_EQ(0, seen[2].style & (TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT));
    EXPECT_NE(0, seen[2].style & TVS_DISABLEDRAGDROP);
}
