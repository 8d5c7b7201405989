// The workspace tree's nodes, page records and owning lists.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "corvane/browser/databasenode.h"
#include "corvane/browser/desktoppage.h"
#include "corvane/browser/nodelist.h"
#include "corvane/browser/pagenode.h"
#include "tests/support/vtable.h"

namespace {

// Counts its destructions, to see what a list destroys.
struct CountedNode : databasenode {
    // The counter is borrowed, not owned, so it must outlive the node; the tests therefore declare
    // it outside the scope of the list or page that destroys the node.
    explicit CountedNode(int* counter) : destroyed(counter) {}
    // The override compiles only because the base destructor is virtual, which is also what lets a
    // delete through a base pointer reach this count.
    ~CountedNode() override { ++*destroyed; }
    int* destroyed;
};

// Gives a new icon handle on each call, which the caller must hand to an owner. With every AND bit
// set and every XOR bit clear the icon is wholly transparent; at one bit per pixel each mask takes
// 32 * 32 / 8 = 128 bytes.
HICON MakeIcon()
{
    BYTE andMask[32 * 32 / 8];
    BYTE xorMask[32 * 32 / 8];
    memset(andMask, 0xFF, sizeof andMask);
    memset(xorMask, 0, sizeof xorMask);
    return CreateIcon(GetModuleHandleA(nullptr), 32, 32, 1, 1, andMask, xorMask);
}

// Tells a live icon from a destroyed one by whether GetIconInfo accepts the handle. Handle values
// can be reused, so ask before creating further icons, or a dead handle may seem alive.
bool IconAlive(HICON icon)
{
    ICONINFO info;
    if (!GetIconInfo(icon, &info))
        return false;
    // GetIconInfo creates new bitmaps that its caller must delete; the colour one is null for a
    // black-and-white icon.
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    return true;
}

}  // namespace

TEST(CorvaneBrowserNodeList, EmptyListGivesNothing)
{
    nodelist list;
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(nullptr, list.First());
    EXPECT_EQ(nullptr, list.Next());
}

TEST(CorvaneBrowserNodeList, WalksInAppendOrderAndDestroysEveryNode)
{
    int destroyed = 0;
    {
        nodelist list;
        CountedNode* nodes[3];
        for (CountedNode*& node : nodes) {
            // The list owns the node once Append returns 1, so nothing here deletes it.
            node = new CountedNode(&destroyed);
            ASSERT_EQ(1, list.Append(node));
        }
        EXPECT_EQ(3, list.Count());
        EXPECT_EQ(nodes[0], list.First());
        EXPECT_EQ(nodes[1], list.Next());
        EXPECT_EQ(nodes[2], list.Next());
        EXPECT_EQ(nullptr, list.Next());
        // Past the end the walk stays at null and does not wrap round to the head.
        EXPECT_EQ(nullptr, list.Next());
        // A second walk starts again at the head.
        EXPECT_EQ(nodes[0], list.First());
        EXPECT_EQ(0, destroyed);
    }
    EXPECT_EQ(3, destroyed);
}

TEST(CorvaneBrowserNode, KindCodes)
{
    databasenode database;
    pagenode page;
    // Each row holds the kind asked for, then the answers of the database node and of the page
    // node. A page also answers to the database kind, but not the other way round, so code that
    // must tell them apart has to ask for the page kind.
    struct { int kind; int database; int page; } cases[] = {
        {0, 0, 0}, {NODE_KIND_DATABASE, 1, 1}, {2, 0, 0}, {NODE_KIND_PAGE, 0, 1}, {4, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.database, database.IsKindOf(c.kind));
        EXPECT_EQ(c.page, page.IsKindOf(c.kind));
    }
}

TEST(CorvaneBrowserNode, FreshNodeAndEmptyTexts)
{
    pagenode node;  // a page answers the text operations as a database node does
    desktopnode& asNode = node;
    // Unset path and title read as empty strings, but unset server and file read as null, so
    // callers must check those two before use.
    ASSERT_NE(nullptr, asNode.GetPath());
    ASSERT_NE(nullptr, asNode.GetTitle());
    EXPECT_STREQ("", asNode.GetPath());
    EXPECT_STREQ("", asNode.GetTitle());
    EXPECT_EQ(nullptr, asNode.GetServer());
    EXPECT_EQ(nullptr, asNode.GetFile());
    EXPECT_EQ(nullptr, asNode.GetIcon());

    // Storing an empty text succeeds, yet the getter still gives null: empty and never set look
    // the same.
    EXPECT_EQ(1, asNode.SetServer(""));
    EXPECT_EQ(1, asNode.SetFile(""));
    EXPECT_EQ(nullptr, asNode.GetServer());
    EXPECT_EQ(nullptr, asNode.GetFile());
    EXPECT_EQ(0, node.GetChildren()->Count());
}

TEST(CorvaneBrowserNode, SetAndNullArgument)
{
    struct Field {
        const char* name;
        int (desktopnode::*set)(const char*);
        char* (desktopnode::*get)();
    } fields[] = {
        {"path", &desktopnode::SetPath, &desktopnode::GetPath},
        {"title", &desktopnode::SetTitle, &desktopnode::GetTitle},
        {"server", &desktopnode::SetServer, &desktopnode::GetServer},
        {"file", &desktopnode::SetFile, &desktopnode::GetFile},
    };
    databasenode node;
    desktopnode& n = node;
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        std::string value = std::string("value of ") + f.name;
        EXPECT_EQ(1, (n.*f.set)(value.c_str()));
        ASSERT_NE(nullptr, (n.*f.get)());
        EXPECT_EQ(value, (n.*f.get)());
        // A null argument is refused and leaves the earlier value in place.
        EXPECT_EQ(0, (n.*f.set)(nullptr));
        EXPECT_EQ(value, (n.*f.get)());
    }
    // The fields are apart: each kept its own value.
    EXPECT_STREQ("value of path", n.GetPath());
    EXPECT_STREQ("value of server", n.GetServer());
}

TEST(CorvaneBrowserNode, LongTextsAreCutWithoutHalfCharacters)
{
    // In Shift-JIS 0x82 opens a two-byte character, while 0xB1 is complete in itself.
    const std::string kanji = "\x82\xA0";  // one double-byte character
    const std::string kana = "\xB1";       // a half-width katakana: one byte
    // The limit is 259 bytes. After 258 letters a kanji would fill bytes 259 and 260, so it is
    // dropped whole; after 257 it ends at 259 and stays. Of 200 kanji, 129 fit (258 bytes), since
    // the next would end at 260.
    struct { const char* name; std::string text; std::string expected; } cases[] = {
        {"259 bytes kept whole", std::string(259, 'a'), std::string(259, 'a')},
        {"260 bytes cut to 259", std::string(260, 'a'), std::string(259, 'a')},
        {"character across the end dropped", std::string(258, 'a') + kanji + "b",
         std::string(258, 'a')},
        {"character ending at 259 kept", std::string(257, 'a') + kanji + "bc",
         std::string(257, 'a') + kanji},
        {"double-byte text cut to 258", [&] { std::string s; for (int i = 0; i < 200; ++i) s += kanji; return s; }(),
         [&] { std::string s; for (int i = 0; i < 129; ++i) s += kanji; return s; }()},
        {"half-width kana cut at 259", std::string(300, kana[0]), std::string(259, kana[0])},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        databasenode node;
        EXPECT_EQ(1, node.SetTitle(c.text.c_str()));
        EXPECT_EQ(c.expected, node.GetTitle());
    }
}

TEST(CorvaneBrowserNode, IconOwnership)
{
    HICON first = MakeIcon();
    HICON second = MakeIcon();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    ASSERT_TRUE(IconAlive(first));
    {
        databasenode node;
        node.SetIcon(first);
        // Null does not clear the icon: the node keeps the one it has.
        node.SetIcon(nullptr);
        EXPECT_EQ(first, node.GetIcon());
        EXPECT_TRUE(IconAlive(first));
        node.SetIcon(first);  // the same handle again is not destroyed
        EXPECT_TRUE(IconAlive(first));
        // Replacing the icon destroys the old one, so a handle given to a node must not be
        // destroyed or shared elsewhere.
        node.SetIcon(second);
        EXPECT_EQ(second, node.GetIcon());
        EXPECT_FALSE(IconAlive(first));
        EXPECT_TRUE(IconAlive(second));
    }
    EXPECT_FALSE(IconAlive(second));
}

TEST(CorvaneBrowserPageRecord, DestroyingItDestroysDatabasesAndTheirIcons)
{
    int destroyed = 0;
    HICON icons[2] = {MakeIcon(), MakeIcon()};
    desktoppage* page = new desktoppage;
    page->node.SetTitle("page");
    for (HICON icon : icons) {
        CountedNode* node = new CountedNode(&destroyed);
        node->SetIcon(icon);
        ASSERT_EQ(1, page->databases.Append(node));
    }
    HICON pageIcon = MakeIcon();
    page->node.SetIcon(pageIcon);
    // This node goes into the page node's own child list, not the record's database list, so both
    // lists must be emptied to reach the count of 2 + 1 = 3.
    CountedNode* child = new CountedNode(&destroyed);
    ASSERT_EQ(1, page->node.GetChildren()->Append(child));

    delete page;
    EXPECT_EQ(3, destroyed);
    for (HICON icon : icons)
        EXPECT_FALSE(IconAlive(icon));
    EXPECT_FALSE(IconAlive(pageIcon));
}

// The slot order of desktopnode's virtual table is fixed: a caller that reaches a node
// through it (as the tree items hand nodes out) calls by slot. Slots 0 and 1 hold the
// destructor.
TEST(CorvaneBrowserNodes, VirtualSlotOrder)
{
    using support::CallSlot;
    databasenode database;
    pagenode page;
    EXPECT_EQ(1, CallSlot<int>(&database, 2, NODE_KIND_DATABASE)) << "IsKindOf";
    EXPECT_EQ(0, CallSlot<int>(&database, 2, NODE_KIND_PAGE)) << "IsKindOf";
    EXPECT_EQ(1, CallSlot<int>(&page, 2, NODE_KIND_PAGE)) << "IsKindOf, overridden";

    struct Case { const char* name; int set; int get; const char* text; char* (databasenode::*read)(); } cases[] = {
        {"path", 3, 4, "srv::db.tdb", &databasenode::GetPath},
        {"title", 5, 6, "Title", &databasenode::GetTitle},
        {"server", 7, 8, "srv", &databasenode::GetServer},
        {"file", 11, 12, "db.tdb", &databasenode::GetFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(1, CallSlot<int>(&database, c.set, c.text));
        EXPECT_STREQ(c.text, (database.*c.read)());
        EXPECT_STREQ(c.text, CallSlot<char*>(&database, c.get));
    }
    HICON icon = MakeIcon();
    ASSERT_NE(nullptr, icon);
    CallSlot<void>(&database, 9, icon);
    EXPECT_EQ(icon, database.GetIcon()) << "SetIcon";
    EXPECT_EQ(icon, CallSlot<HICON>(&database, 10)) << "GetIcon";
}
