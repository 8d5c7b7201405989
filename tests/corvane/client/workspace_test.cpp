// desktopRead on workspace files built with tambymkdb: versions 7, 8 and 9, chunks of
// entries, page limits, refused headers, texts that fill their fields, where the file
// is found, and counts that run past the workspace object.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvane/browser/databasenode.h"
#include "corvane/browser/desktoppage.h"
#include "corvane/client/entrypoints.h"
#include "tests/support/client.h"
#include "tests/support/desktopfixture.h"
#include "tests/support/diagnostics.h"
#include "tests/support/fixture.h"
#include "tests/support/scratch.h"

namespace {

using clienttest::DesktopScope;
using clienttest::HeldLibrary;
using support::Utf8ToAnsi;

// Stands for a null server or file pointer in the expected values, so that null and an empty text
// do not compare equal.
const char kNull[] = "<null>";

// Holds the bound table while a test has patched tambyEntryPoints. The two functions below must
// call through this copy: the patched entry points back at them, and calling it would recurse
// without end.
EntryPointTable real;

STATUS WINAPI FreeTwice(MEMHANDLE memory)
{
    real.OSMemFree(memory);
    // The status of the second call is returned, so the caller sees the answer to the repeated
    // release.
    return real.OSMemFree(memory);
}

BOOL WINAPI UnlockTwice(MEMHANDLE memory)
{
    real.OSUnlockObject(memory);
    return real.OSUnlockObject(memory);
}

// The release calls of a read, as the client sees them: "read <handle>" for each
// object read (its block), "close", "unlock <handle>", "free <handle>".
std::vector<std::string>* releases;

std::string Handle(MEMHANDLE memory) { return std::to_string(memory); }

STATUS WINAPI RecordedReadObject(DBHANDLE db, NOTEID id, DWORD start, DWORD length, MEMHANDLE* memory)
{
    STATUS status = real.TBXDbReadObject(db, id, start, length, memory);
    if (status == TAMBY_OK)
        releases->push_back("read " + Handle(*memory));
    return status;
}

STATUS WINAPI RecordedClose(DBHANDLE db)
{
    releases->push_back("close");
    return real.TBXDbClose(db);
}

BOOL WINAPI RecordedUnlock(MEMHANDLE memory)
{
    releases->push_back("unlock " + Handle(memory));
    return real.OSUnlockObject(memory);
}

STATUS WINAPI RecordedFree(MEMHANDLE memory)
{
    releases->push_back("free " + Handle(memory));
    return real.OSMemFree(memory);
}

// Holds copies of a node's texts, so they can be compared after the desktop that owned the node
// has ended.
struct NodeView {
    std::string path, title, server, file;
    bool operator==(const NodeView& o) const
    {
        return path == o.path && title == o.title && server == o.server && file == o.file;
    }
};

// The slot is stored because empty slots are left out of the snapshot, so a position in the vector
// need not equal the slot.
struct PageView {
    int slot;
    std::string title;
    std::vector<NodeView> databases;
    bool operator==(const PageView& o) const
    {
        return slot == o.slot && title == o.title && databases == o.databases;
    }
};

// The test library uses these operators to print readable values when a comparison fails.
std::ostream& operator<<(std::ostream& out, const NodeView& n)
{
    return out << "{" << n.path << " | " << n.title << " | " << n.server << " | " << n.file << "}";
}

std::ostream& operator<<(std::ostream& out, const PageView& p)
{
    out << "\n  slot " << p.slot << " \"" << p.title << "\":";
    for (const NodeView& n : p.databases)
        out << " " << n;
    return out;
}

std::string OrNull(const char* text) { return text ? std::string(text) : std::string(kNull); }

// Every page record of the desktop, walked as the browse dialog walks them.
std::vector<PageView> Snapshot(desktop* d)
{
    std::vector<PageView> pages;
    for (int slot = 0; slot < DESKTOP_MAX_PAGES; ++slot) {
        desktoppage* page = d->desktopGetPage(slot);
        nodelist* list = d->desktopGetPageDatabases(slot);
        if (!page) {
            // Both getters must agree that a slot is empty. EXPECT is used throughout because
            // ASSERT needs a function that returns void.
            EXPECT_EQ(nullptr, list);
            continue;
        }
        // The list is the one inside the page record, not a copy.
        EXPECT_EQ(&page->databases, list);
        EXPECT_EQ(1, page->node.IsKindOf(NODE_KIND_PAGE));
        PageView view{slot, page->node.GetTitle(), {}};
        // Next takes no node, so the list itself keeps the position; a second walk started inside
        // this loop would disturb it.
        for (desktopnode* n = list->First(); n; n = list->Next()) {
            EXPECT_EQ(0, n->IsKindOf(NODE_KIND_PAGE));
            view.databases.push_back({n->GetPath(), n->GetTitle(), OrNull(n->GetServer()), OrNull(n->GetFile())});
        }
        // The stored count must match the number of nodes actually reached.
        EXPECT_EQ(static_cast<int>(view.databases.size()), list->Count());
        pages.push_back(view);
    }
    return pages;
}

// One entry to build. The page is counted from 0, so page 2 without a name is shown as "(tab 3)".
struct Database {
    int page;
    std::string title, server, file;  // UTF-8; an empty server is left out
};

// Text in extra goes straight after the version number, so it must begin with its own comma, as ",
// \"signature\": 17492" does.
std::string WorkspaceJson(int version, const std::vector<std::string>& pages, const std::vector<Database>& databases,
                          const std::string& extra = std::string())
{
    // A page text of "-" is an unnamed page.
    std::string json = "{\"kind\": \"workspace\", \"version\": " + std::to_string(version) + extra + ", \"pages\": [";
    for (size_t i = 0; i < pages.size(); ++i) {
        json += i ? ", " : "";
        // The unnamed page still carries a name, to show that the reader goes by the flag and
        // makes up a title such as "(tab 2)" instead.
        json += pages[i] == "-" ? "{\"named\": false, \"name\": \"ignored\"}" : "{\"name\": " + support::JsonText(pages[i]) + "}";
    }
    json += "], \"databases\": [";
    for (size_t i = 0; i < databases.size(); ++i) {
        const Database& d = databases[i];
        json += i ? ", " : "";
        json += "{\"page\": " + std::to_string(d.page) + ", \"title\": " + support::JsonText(d.title);
        if (!d.server.empty())
            json += ", \"server\": " + support::JsonText(d.server);
        json += ", \"file\": " + support::JsonText(d.file) + "}";
    }
    return json + "]}";
}

// Every test gets a registered client and holds its library throughout, so the library's counters
// survive each desktop and can be checked after it ends.
class CorvaneClientWorkspace : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, clienttest::ServicesRes());
        ASSERT_TRUE(support::UnregisterClients());
        ASSERT_TRUE(support::CreateClient(&client, "workspace"));
        ASSERT_TRUE(support::RegisterClient(client));
        support::UseClientSettings(client);
        // CreateClient has to come first, because it puts the library into the client folder.
        held = new HeldLibrary(client.dir + "\\TAMBYLIB.dll");
        ASSERT_NE(nullptr, held->Module());
    }

    void TearDown() override
    {
        // If SetUp stopped early this is still null, which delete accepts.
        delete held;
        support::UnregisterClients();
    }

    std::string WorkspaceFile() const { return client.dataDir + "\\desktop.dsk"; }

    void Build(const std::string& json, const std::string& file = std::string())
    {
        std::string message;
        ASSERT_TRUE(support::BuildDatabase(file.empty() ? WorkspaceFile() : file, json, &message)) << message;
    }

    // Reads the workspace with a new desktop; after its terminate nothing is held.
    void Read(int expected, std::vector<PageView>* pages)
    {
        // A new desktop for each read keeps pages of an earlier round out of the result. The
        // snapshot is taken before Terminate, while the pages still exist.
        DesktopScope d;
        EXPECT_EQ(expected, d->desktopRead());
        *pages = Snapshot(d.Get());
        // desktopRead binds the library by itself, so Terminate answers 1 even when the read was
        // refused.
        EXPECT_EQ(1, d.Terminate());
        EXPECT_TRUE(held->NothingHeld());
    }

    support::TestClient client;
    HeldLibrary* held = nullptr;
};

}  // namespace

TEST_F(CorvaneClientWorkspace, ReadsVersions7To9)
{
    // The entry for page 2 comes before the one for page 1, so each must be placed by its page
    // number and not by its position. "CN=srv01/O=Pivra" becomes "srv01/Pivra", and the path joins
    // it to the file with "::".
    std::vector<Database> databases = {
        {0, "日報", "CN=srv01/O=Pivra", "sales\\daily.tdb"},
        {0, "Local", "", "local\\notes.tdb"},
        {2, "Third", "srv02", "x.tdb"},
        {1, "和名", "srv03", "営業\\日報.tdb"},
    };
    // The path is the stored one abbreviated, untranslated; server and file are
    // translated, the server abbreviated too.
    std::vector<PageView> expected = {
        {0, Utf8ToAnsi("営業"),
         {{"srv01/Pivra::sales\\daily.tdb", Utf8ToAnsi("日報"), "srv01/Pivra", "sales\\daily.tdb"},
          {"local\\notes.tdb", "Local", kNull, "local\\notes.tdb"}}},
        {1, "(tab 2)", {{"srv03::営業\\日報.tdb", Utf8ToAnsi("和名"), "srv03", Utf8ToAnsi("営業\\日報.tdb")}}},
        {2, "(tab 3)", {{"srv02::x.tdb", "Third", "srv02", "x.tdb"}}},
    };
    // The three versions must give exactly the same pages.
    for (int version : {7, 8, 9}) {
        SCOPED_TRACE(version);
        Build(WorkspaceJson(version, {"営業", "-", "-"}, databases));
        std::vector<PageView> pages;
        Read(1, &pages);
        EXPECT_EQ(expected, pages);
    }
}

TEST_F(CorvaneClientWorkspace, EntriesComeInChunksInFileOrder)
{
    std::vector<Database> databases;
    std::vector<PageView> expected = {{0, "a", {}}, {1, "b", {}}};
    // The remainders spread entries over two pages and give every third one a server. Entry 3 goes
    // to page "b" with the path "srv::db03.tdb", entry 4 to page "a" with the path "db04.tdb".
    for (int i = 0; i < 25; ++i) {
        char title[8];
        wsprintfA(title, "db%02d", i);
        std::string file = std::string(title) + ".tdb";
        databases.push_back({i % 2, title, i % 3 ? "" : "srv", file});
        // Filled in the same loop as the input, so each page expects its entries in file order.
        expected[i % 2].databases.push_back(
            {i % 3 ? file : "srv::" + file, title, i % 3 ? kNull : "srv", file});
    }
    for (int version : {7, 8}) {
        SCOPED_TRACE(version);
        Build(WorkspaceJson(version, {"a", "b"}, databases));
        std::vector<PageView> pages;
        Read(1, &pages);
        EXPECT_EQ(expected, pages);
    }
}

// The database is closed first; then the header's block and the last chunk's are
// unlocked and freed. The pages' block and the earlier chunks go while they are read.
TEST_F(CorvaneClientWorkspace, TheDatabaseIsClosedBeforeTheLastBlocksAreReleased)
{
    std::vector<Database> databases;
    for (int i = 0; i < 12; ++i)
        databases.push_back({0, "db" + std::to_string(i), i % 2 ? "srv" : "", "f" + std::to_string(i) + ".tdb"});
    for (int version : {7, 9}) {
        SCOPED_TRACE(version);
        Build(WorkspaceJson(version, {"a"}, databases));
        std::vector<std::string> calls;
        DesktopScope d;
        ASSERT_EQ(1, d->desktopPrepare());
        real = tambyEntryPoints;
        releases = &calls;
        tambyEntryPoints.TBXDbReadObject = RecordedReadObject;
        tambyEntryPoints.TBXDbClose = RecordedClose;
        tambyEntryPoints.OSUnlockObject = RecordedUnlock;
        tambyEntryPoints.OSMemFree = RecordedFree;
        EXPECT_EQ(1, d->desktopRead());
        tambyEntryPoints = real;
        releases = nullptr;
        EXPECT_EQ(1, d.Terminate());
        EXPECT_TRUE(held->NothingHeld());

        // Blocks read: the header, the pages, two chunks.
        std::vector<std::string> reads;
        for (const std::string& call : calls)
            if (call.rfind("read ", 0) == 0)
                reads.push_back(call.substr(5));
        ASSERT_EQ(4u, reads.size());
        const std::string& header = reads[0];
        const std::string& lastChunk = reads[3];
        auto close = std::find(calls.begin(), calls.end(), "close");
        ASSERT_NE(calls.end(), close);
        std::vector<std::string> after(close + 1, calls.end());
        EXPECT_EQ((std::vector<std::string>{"unlock " + lastChunk, "free " + lastChunk, "unlock " + header,
                                            "free " + header}),
                  after);
    }
}

// 23 pages are built and 20 are kept, but the records of the other three still have to be stepped
// over to reach the databases. That "first" and "last" arrive whole shows that the reader kept its
// place.
TEST_F(CorvaneClientWorkspace, TwentyPagesAtMostAndEntriesAfterAllPageEntries)
{
    std::vector<std::string> names;
    for (int i = 1; i <= 23; ++i)
        names.push_back("p" + std::to_string(i));
    // Entries on pages without a record (20 and 22 here) are skipped.
    std::vector<Database> databases = {
        {0, "first", "", "f.tdb"}, {20, "lost", "", "l.tdb"}, {19, "last", "", "z.tdb"}, {22, "lost", "", "m.tdb"},
    };
    for (int version : {7, 9}) {
        SCOPED_TRACE(version);
        Build(WorkspaceJson(version, names, databases));
        std::vector<PageView> pages;
        Read(1, &pages);
        // Fatal, because the lines below index all twenty pages.
        ASSERT_EQ(20u, pages.size());
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ("p" + std::to_string(i + 1), pages[i].title);
        EXPECT_EQ((std::vector<NodeView>{{"f.tdb", "first", kNull, "f.tdb"}}), pages[0].databases);
        EXPECT_EQ((std::vector<NodeView>{{"z.tdb", "last", kNull, "z.tdb"}}), pages[19].databases);
    }
}

TEST_F(CorvaneClientWorkspace, EntryOnAPageBeyondTheWorkspacesPagesIsSkipped)
{
    // Page 3 is a valid slot number, but this workspace has only one page. The entry after it must
    // still be read.
    Build(WorkspaceJson(8, {"only"}, {{3, "nowhere", "", "n.tdb"}, {0, "here", "", "h.tdb"}}));
    std::vector<PageView> pages;
    Read(1, &pages);
    EXPECT_EQ((std::vector<PageView>{{0, "only", {{"h.tdb", "here", kNull, "h.tdb"}}}}), pages);
}

// Versions 6 and 10 lie just outside the accepted 7 to 9. The signature 17492 is stored low byte
// first, so it starts with 0x54, where a good object has 0x44.
TEST_F(CorvaneClientWorkspace, RefusedHeaders)
{
    struct Case { const char* name; int version; std::string extra; } cases[] = {
        {"version 10", 10, ""},
        {"version 6", 6, ""},
        {"signature T D", 8, ", \"signature\": 17492"},  // 0x4454
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(WorkspaceJson(c.version, {"page"}, {{0, "db", "", "d.tdb"}}, c.extra));
        std::vector<PageView> pages;
        // A refused header answers 0 and leaves no page, and Read also checks that nothing stays
        // held on this path.
        Read(0, &pages);
        EXPECT_TRUE(pages.empty());
    }
}

TEST_F(CorvaneClientWorkspace, PagesWithoutDatabases)
{
    // An empty database list is a valid workspace: the read succeeds and each page has an empty
    // list.
    Build(WorkspaceJson(9, {"one", "-", "three"}, {}));
    std::vector<PageView> pages;
    Read(1, &pages);
    EXPECT_EQ((std::vector<PageView>{{0, "one", {}}, {1, "(tab 2)", {}}, {2, "three", {}}}), pages);
}

TEST_F(CorvaneClientWorkspace, TextsThatFillTheirFields)
{
    std::string server(40, 's'), file(58, 'f');  // "server::file" fills all 100 bytes
    std::vector<Database> databases = {
        {0, std::string(40, 't'), "", "a.tdb"},
        {0, std::string(30, 'a') + "日", "", "b.tdb"},  // 33 UTF-8 bytes, no terminator
        {0, "full", server, file},
    };
    // Page names and titles stop at 32 bytes, so 40 letters come back as 32. The title ending in a
    // Japanese character has 33 bytes in UTF-8 and still comes back whole, so the limit is not
    // counted in UTF-8 bytes.
    std::vector<PageView> expected = {
        {0, std::string(32, 'p'),
         {{"a.tdb", std::string(32, 't'), kNull, "a.tdb"},
          {"b.tdb", std::string(30, 'a') + Utf8ToAnsi("日"), kNull, "b.tdb"},
          {server + "::" + file, "full", server, file}}},
    };
    for (int version : {8, 9}) {
        SCOPED_TRACE(version);
        Build(WorkspaceJson(version, {std::string(40, 'p')}, databases));
        std::vector<PageView> pages;
        Read(1, &pages);
        EXPECT_EQ(expected, pages);
    }
}

// The file named by DESKTOP comes before the one in the data directory, and a missing one falls
// back to it. The two files have different page names, which shows which of them was read.
TEST_F(CorvaneClientWorkspace, WhereTheFileIsFound)
{
    std::string other = support::ScratchDir("workspace-other") + "\\other.dsk";
    Build(WorkspaceJson(8, {"main"}, {}));
    Build(WorkspaceJson(8, {"other"}, {}), other);
    struct Case { const char* name; std::string settings; bool mainFile; int expected; const char* page; } cases[] = {
        {"data directory", "", true, 1, "main"},
        {"DESKTOP names a file", "DESKTOP=" + other + "\r\n", true, 1, "other"},
        {"DESKTOP names a missing file", "DESKTOP=" + client.dir + "\\missing.dsk\r\n", true, 1, "main"},
        {"no file at all", "DESKTOP=" + client.dir + "\\missing.dsk\r\n", false, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(support::WriteClientSettings(client, c.settings));
        // The file is not built again, so this case has to stay last.
        if (!c.mainFile)
            DeleteFileA(WorkspaceFile().c_str());
        std::vector<PageView> pages;
        Read(c.expected, &pages);
        if (c.page) {
            // Fatal, because the next line reads the first page.
            ASSERT_EQ(1u, pages.size());
            EXPECT_EQ(c.page, pages[0].title);
        } else {
            EXPECT_TRUE(pages.empty());
        }
    }
}

TEST_F(CorvaneClientWorkspace, DataDirectoryAtADriveRoot)
{
    // The client gives "C:\" with its backslash: no second one is added.
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    std::string root(windows, 3);
    // Replaces the whole settings file, so the data directory is now the drive root and no longer
    // client.dataDir.
    ASSERT_TRUE(support::WriteBytes(client.ini, "[Tamby]\r\nDirectory=" + root + "\r\n"));
    Build(WorkspaceJson(8, {"root"}, {}), root + "desktop.dsk");
    std::vector<PageView> pages;
    Read(1, &pages);
    // Deleted before the assertions, so that a failing one does not leave the file in the drive
    // root.
    DeleteFileA((root + "desktop.dsk").c_str());
    ASSERT_EQ(1u, pages.size());
    EXPECT_EQ("root", pages[0].title);
}

TEST_F(CorvaneClientWorkspace, ReadAgainReplacesThePages)
{
    Build(WorkspaceJson(8, {"one", "two"}, {{1, "db", "", "d.tdb"}}));
    // The Read helper makes a new desktop each time; here the reads must share one.
    DesktopScope d;
    ASSERT_EQ(1, d->desktopRead());
    // If the second read added to the first, the page list or the database would show up twice.
    ASSERT_EQ(1, d->desktopRead());
    std::vector<PageView> pages = Snapshot(d.Get());
    EXPECT_EQ((std::vector<PageView>{{0, "one", {}}, {1, "two", {{"d.tdb", "db", kNull, "d.tdb"}}}}), pages);
    // A failed read keeps what it read before failing: here nothing.
    DeleteFileA(WorkspaceFile().c_str());
    EXPECT_EQ(0, d->desktopRead());
    EXPECT_TRUE(Snapshot(d.Get()).empty());
    // The failed read does not unbind the library, so Terminate still answers 1.
    EXPECT_EQ(1, d.Terminate());
    EXPECT_TRUE(held->NothingHeld());
}

// Counts in the header that claim more than the object holds. The object is found in
// the built file by its page name, 66 bytes into it.
TEST_F(CorvaneClientWorkspace, CountsThatRunPastTheObject)
{
    // Plain ASCII, so the name has the same bytes in the built file, and the search takes the
    // first match.
    const std::string marker = "MARKPAGE";
    // The return value and the pages are separate results. A database count too high answers 0 but
    // keeps the page already read; a page count of 30 without databases answers 1 with no pages;
    // with two databases it answers 0 after filling all 20 slots.
    struct Case {
        const char* name;
        int databases;       // entries built
        WORD databaseCount;  // patched counts
        WORD pageCount;
        int expected;
        size_t pages;
    } cases[] = {
        {"database count past the end", 3, 25, 1, 0, 1},
        {"page count past the end, no databases", 0, 0, 30, 1, 0},
        {"page count past the end, with databases", 2, 2, 30, 0, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Database> databases;
        for (int i = 0; i < c.databases; ++i)
            databases.push_back({0, "db", "", "d.tdb"});
        Build(WorkspaceJson(8, {marker}, databases));
        // The counts are changed in the finished file, because the builder is given lists and not
        // counts.
        std::string bytes = support::ReadBytes(WorkspaceFile());
        size_t at = bytes.find(marker);
        ASSERT_NE(std::string::npos, at);
        // Without this check a match nearer the start would make the unsigned subtraction below
        // wrap round.
        ASSERT_GE(at, 66u);
        size_t object = at - 66;
        ASSERT_EQ('\x44', bytes[object + 4]);  // the signature is where it should be
        // Each count is two bytes, low byte first: 25 becomes 19 00 in hex and 30 becomes 1E 00.
        bytes[object + 12] = static_cast<char>(c.databaseCount & 0xFF);
        bytes[object + 13] = static_cast<char>(c.databaseCount >> 8);
        bytes[object + 18] = static_cast<char>(c.pageCount & 0xFF);
        bytes[object + 19] = static_cast<char>(c.pageCount >> 8);
        ASSERT_TRUE(support::WriteBytes(WorkspaceFile(), bytes));

        std::vector<PageView> pages;
        Read(c.expected, &pages);
        EXPECT_EQ(c.pages, pages.size());
        // This holds even where three real entries precede the false end: none of them is attached
        // to the page.
        for (const PageView& p : pages)
            EXPECT_TRUE(p.databases.empty());
    }
}

// A release that Corvane made twice is refused and counted by the client library, and
// the check after every read reports it: such a fault cannot pass these tests.
TEST_F(CorvaneClientWorkspace, AReleaseMadeTwiceIsReported)
{
    Build(WorkspaceJson(7, {"a"}, {{0, "db", "srv", "d.tdb"}}));
    struct Case {
        const char* name;
        void (*patch)(EntryPointTable*);
        const char* refused;
    } cases[] = {
        {"every free made twice", [](EntryPointTable* t) { t->OSMemFree = FreeTwice; }, "double frees"},
        {"every unlock made twice", [](EntryPointTable* t) { t->OSUnlockObject = UnlockTwice; },
         "unlocks of unlocked blocks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopScope d;
        // The table must be bound before it is copied and patched; otherwise real would hold
        // nothing useful.
        ASSERT_EQ(1, d->desktopPrepare());
        real = tambyEntryPoints;
        c.patch(&tambyEntryPoints);
        // The answer is not checked, since only the library's counters matter here.
        d->desktopRead();
        // Put back before Terminate, so that its own calls reach the library directly and no
        // patched entry remains for later tests.
        tambyEntryPoints = real;
        EXPECT_EQ(1, d.Terminate());
        ::testing::AssertionResult check = held->NothingHeld();
        // The check is meant to fail here, and its message must name the kind of release that was
        // repeated.
        EXPECT_FALSE(check);
        EXPECT_NE(std::string::npos, std::string(check.message()).find(c.refused)) << check.message();
        // The library stays loaded through held, so its counters would carry over into the next
        // case and into the final read.
        support::ResetClientDiagnostics(held->Module());
    }
    std::vector<PageView> pages;
    // An ordinary read at the end shows that the table and the counters are back to normal.
    Read(1, &pages);
}
