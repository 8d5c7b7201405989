// Tables a host keeps: one handed out stays valid and untouched past the next
// MakeRangeFromView, and TermTessik frees it with the current one (unloading the
// library frees nothing); a host that never calls TermTessik keeps every table, however
// many it imports, until its TermTessik. Under the suite's heap checking a freed block is
// overwritten at once, so a table read after it was freed shows here.
#include <windows.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "importcheck.h"
#include "suite.h"
#include "tessik/tessik_limits.h"
#include "tests/support/client.h"
#include "tests/support/scratch.h"

namespace {

const char kFile[] = "tables.tdb";
const char kOtherFile[] = "other.tdb";
const char kOtherView[] = "Other";
const char kMissingView[] = "Missing";

// A table as the host was handed it: header, slot pointers and cell texts, and the
// allocation that made the table (its address alone may be handed out again).
struct Snapshot {
    const ViewCellTable* table = nullptr;
    unsigned long long serial = 0;
    std::string header;
    std::vector<const char*> slots;
    std::vector<std::string> cells;
};

Snapshot Take(HMODULE tessik, const ViewCellTable* table)
{
    Snapshot s;
    s.table = table;
    s.serial = robust::ModuleBlocks::Serial(tessik, table);
    s.header.assign(reinterpret_cast<const char*>(table), TESSIK_TABLE_HEADER_SIZE);
    for (DWORD i = 0; i < table->slotCount; ++i) {
        s.slots.push_back(table->slots[i]);
        s.cells.push_back(table->slots[i] ? table->slots[i] : "");
    }
    return s;
}

// "" when the table is still a block of Tessik's holding what it held, else what
// changed. Each block is looked up among Tessik's live ones before it is read.
std::string Changed(HMODULE tessik, const Snapshot& s)
{
    if (s.serial == 0)
        return "the table was not a block of Tessik's";
    if (robust::ModuleBlocks::Serial(tessik, s.table) != s.serial)
        return "the table was freed";
    if (memcmp(s.table, s.header.data(), s.header.size()) != 0)
        return "its header changed";
    for (size_t i = 0; i < s.slots.size(); ++i) {
        const std::string slot = "slot " + std::to_string(i);
        if (s.table->slots[i] != s.slots[i])
            return slot + " changed";
        if (s.slots[i] && !robust::ModuleBlocks::Owns(tessik, s.slots[i]))
            return "the cell of " + slot + " was freed";
        if (s.slots[i] && s.cells[i] != s.slots[i])
            return "the cell of " + slot + " changed";
    }
    return "";
}

tambywriter::Database OtherDatabase()
{
    tambywriter::Database database = robust::ImportFixture();
    database.views[0].name = kOtherView;
    database.views[0].aliases.clear();
    database.views[0].entries.resize(2);
    return database;
}

class RobustKeptTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(support::CreateClient(&client, "robust-tables"));
        support::UseClientSettings(client);
        ASSERT_TRUE(checker.Start());
        Write(kFile, robust::ImportFixture());
        Write(kOtherFile, OtherDatabase());
        base = robust::ModuleBlocks::Live(checker.Tessik());
    }
    void TearDown() override { TermTessik(); }

    void Write(const char* name, const tambywriter::Database& database)
    {
        tambywriter::Error error;
        ASSERT_TRUE(tambywriter::WriteDatabase(client.dataDir + "\\" + name, database, &error)) << error.message;
    }

    // MakeRangeFromView and GetViewEntry of one library; null when either fails.
    static const ViewCellTable* ImportView(const char* file, const char* view,
                                           MakeRangeFromViewProc make = MakeRangeFromView,
                                           GetViewEntryProc get = GetViewEntry)
    {
        DWORD columns = 0, rows = 0;
        ViewCellTable* table = nullptr;
        if (make("", file, view, &columns, &rows) != TESSIK_OK || get(&table) != TESSIK_OK)
            return nullptr;
        return table;
    }

    static int Make(const char* file, const char* view)
    {
        DWORD columns = 0, rows = 0;
        return MakeRangeFromView("", file, view, &columns, &rows);
    }

    support::TestClient client;
    robust::ImportChecker checker;
    robust::Report report;
    size_t base = 0;
};

}  // namespace

// The first table is read again after the steps, as a host that kept it would.
TEST_F(RobustKeptTables, TheTableOfAnEarlierImport)
{
    std::optional<Snapshot> second;
    const std::string otherPath = client.dataDir + "\\" + kOtherFile;
    struct Step {
        const char* what;
        std::function<int()> call;
        int result;
    };
    const Step term = {"TermTessik", [] { return TermTessik(); }, 0};
    const Step makeOther = {"MakeRangeFromView of another view", [] { return Make(kOtherFile, kOtherView); },
                            TESSIK_OK};
    const Step getOther = {"GetViewEntry of it",
                           [&] {
                               ViewCellTable* table = nullptr;
                               int result = GetViewEntry(&table);
                               if (table)
                                   second = Take(checker.Tessik(), table);
                               return result;
                           },
                           TESSIK_OK};
    const Step makeMissing = {"MakeRangeFromView of a view that is not there",
                              [] { return Make(kOtherFile, kMissingView); }, TESSIK_NO_VIEW};
    const Step removeOther = {"the other database removed",
                              [&] { return DeleteFileA(otherPath.c_str()) ? 0 : -1; }, 0};
    const Step getOtherFails = {"GetViewEntry of it, failing", [] {
                                    ViewCellTable* table = nullptr;
                                    return GetViewEntry(&table);
                                },
                                TESSIK_CANNOT_OPEN};
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool freed;  // by a TermTessik among the steps
    } cases[] = {
        {"TermTessik before the next import", {term, makeOther, getOther}, true},
        {"the next import before TermTessik", {makeOther, getOther}, false},
        {"the next analysis only", {makeOther}, false},
        {"the next view is not there", {makeMissing}, false},
        {"the next import fails in GetViewEntry", {makeOther, removeOther, getOtherFails}, false},
        {"two more imports", {makeOther, getOther, makeOther, getOther}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        report.Case(std::string("kept table: ") + c.name);
        Write(kOtherFile, OtherDatabase());
        second.reset();
        const ViewCellTable* first = ImportView(kFile, robust::kFixtureView);
        ASSERT_NE(nullptr, first);
        Snapshot kept = Take(checker.Tessik(), first);
        for (const Step& step : c.steps)
            EXPECT_EQ(step.result, step.call()) << step.what;
        if (c.freed) {
            EXPECT_NE(0u, kept.serial);
            EXPECT_NE(kept.serial, robust::ModuleBlocks::Serial(checker.Tessik(), first)) << "TermTessik frees the table";
        } else {
            EXPECT_EQ("", Changed(checker.Tessik(), kept)) << "the first table";
        }
        if (second) {
            EXPECT_EQ("", Changed(checker.Tessik(), *second)) << "the second table";
        }
        EXPECT_EQ(0, TermTessik());
        EXPECT_EQ(base, robust::ModuleBlocks::Live(checker.Tessik())) << "blocks of Tessik's after TermTessik";
    }
    EXPECT_TRUE(robust::Clean(report));
}

// A host that never calls TermTessik keeps every table valid, past the growth of the
// list that holds them; TermTessik then frees them all.
TEST_F(RobustKeptTables, AHostThatNeverCallsTermTessik)
{
    report.Case("kept tables: no TermTessik");
    const int imports = 4 * TESSIK_EARLIER_TABLES_FIRST + 1;
    std::vector<Snapshot> kept;
    for (int i = 0; i < imports; ++i) {
        bool other = i % 2 != 0;
        const ViewCellTable* table = ImportView(other ? kOtherFile : kFile, other ? kOtherView : robust::kFixtureView);
        ASSERT_NE(nullptr, table) << "import " << i + 1;
        kept.push_back(Take(checker.Tessik(), table));
    }
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ("", Changed(checker.Tessik(), kept[i])) << "table " << i + 1;
    EXPECT_EQ(0, TermTessik());
    EXPECT_EQ(base, robust::ModuleBlocks::Live(checker.Tessik())) << "TermTessik frees every kept table";
    EXPECT_NE(nullptr, ImportView(kFile, robust::kFixtureView)) << "imports go on after TermTessik";
    EXPECT_EQ(0, TermTessik());
    EXPECT_TRUE(robust::Clean(report));
}

// A second copy of the library, loaded and unloaded by the test: the cells are global
// memory that outlives it, and a host that unloads it before reading them (or without
// TermTessik) reads them as they were.
TEST_F(RobustKeptTables, UnloadingFreesNothing)
{
    report.Case("kept tables: the library unloaded");
    const std::string copy = support::ScratchDir("robust-tables") + "\\TessikCopy.dll";
    ASSERT_TRUE(CopyFileA((support::ExeDir() + "\\Tessik.dll").c_str(), copy.c_str(), FALSE));
    HMODULE library = LoadLibraryA(copy.c_str());
    ASSERT_NE(nullptr, library);
    ASSERT_NE(checker.Tessik(), library);
    ASSERT_TRUE(robust::ModuleBlocks::Watch(library));
    auto make = reinterpret_cast<MakeRangeFromViewProc>(reinterpret_cast<void*>(GetProcAddress(library, "MakeRangeFromView")));
    auto get = reinterpret_cast<GetViewEntryProc>(reinterpret_cast<void*>(GetProcAddress(library, "GetViewEntry")));
    ASSERT_TRUE(make && get);
    const ViewCellTable* first = ImportView(kFile, robust::kFixtureView, make, get);
    ASSERT_NE(nullptr, first);
    Snapshot kept = Take(library, first);
    const ViewCellTable* second = ImportView(kOtherFile, kOtherView, make, get);
    ASSERT_NE(nullptr, second);
    Snapshot keptSecond = Take(library, second);
    const size_t live = robust::ModuleBlocks::Live(library);
    EXPECT_LT(0u, live);
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(live, robust::ModuleBlocks::Live(library)) << "blocks of the unloaded copy";
    EXPECT_TRUE(robust::HeapsIntact());
    for (const Snapshot* s : {&kept, &keptSecond}) {
        EXPECT_EQ(0, memcmp(s->table, s->header.data(), s->header.size())) << "the header";
        for (size_t i = 0; i < s->slots.size(); ++i) {
            SCOPED_TRACE("slot " + std::to_string(i));
            ASSERT_EQ(s->slots[i], s->table->slots[i]);
            if (s->slots[i]) {
                EXPECT_EQ(s->cells[i], s->table->slots[i]);
            }
        }
    }
    EXPECT_TRUE(robust::Clean(report));
}
