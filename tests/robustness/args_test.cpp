// Hostile arguments from the host to Tessik's exports (null pointers, names longer than
// 256 bytes or ending in a lone lead byte, paths that climb out of a server's folder,
// the calls out of order), and a database that vanishes or changes between
// MakeRangeFromView and GetViewEntry: documented results, nothing held.
#include <windows.h>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "importcheck.h"
#include "suite.h"
#include "tests/support/client.h"
#include "tests/support/scratch.h"

namespace {

// Drives Tessik's MakeRangeFromView, GetViewEntry and TermTessik with bad arguments, out of order,
// and with the database changed between the first two. SetUp prepares a client folder holding the
// same database twice, once locally and once under the server srv01. Two tests pass tables of
// cases through checker.Run, compare the results of both exports with those the table allows, and
// look at the gathered report once at the end. The test of the call order calls the exports itself
// and counts the blocks the module still has.
const char kFile[] = "args.tdb";

// GoogleTest builds a new fixture object for each test, so the report holds the cases of one test
// only.
class RobustArguments : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(support::CreateClient(&client, "robust-args"));
        ASSERT_TRUE(support::WriteClientSettings(client, "[Servers]\r\nsrv01=servers\\srv01\r\n"));
        support::UseClientSettings(client);
        // CreateDirectoryA makes one level at a time, so the parent comes first. The two folders
        // match the path given to srv01 in the settings above.
        ASSERT_TRUE(CreateDirectoryA((client.dir + "\\servers").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((client.dir + "\\servers\\srv01").c_str(), nullptr));
        ASSERT_TRUE(checker.Start());
        // The local copy is the very file that the absolute path on a server names below; a call
        // that opened it would give 0, which that case does not allow.
        Write(client.dataDir + "\\" + kFile, robust::ImportFixture());
        Write(client.dir + "\\servers\\srv01\\" + kFile, robust::ImportFixture());
    }

    static void Write(const std::string& path, const tambywriter::Database& database)
    {
        tambywriter::Error error;
        // A failed assertion returns from this helper only: the failure is recorded, but the
        // caller goes on.
        ASSERT_TRUE(tambywriter::WriteDatabase(path, database, &error)) << error.message;
    }

    support::TestClient client;
    robust::ImportChecker checker;
    robust::Report report;
};

std::string Repeat(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

}  // namespace

TEST_F(RobustArguments, HostileNamesAndPointers)
{
    const std::string view = robust::kFixtureView;
    // Fills the name up to exactly 256 bytes, so a name of 10 bytes gets 246 blanks. The name
    // itself must not be longer than 256, or the subtraction wraps around.
    const std::string blanks256 = view + std::string(256 - view.size(), ' ');
    const std::string katakana = "\x83\x41";  // a double-byte character of CP932
    struct Case {
        const char* name;
        // Null here selects the 300-byte longServer; a null pointer for the export is asked for
        // with nullServer.
        const char* server;
        std::string file;
        std::string view;
        bool nullServer, nullFile, nullView, nullColumns, nullRows, nullTable;
        // Where several results are listed, any one of them passes.
        std::vector<int> make;  // the results allowed
    } cases[] = {
        {"plain", "", kFile, view, false, false, false, false, false, false, {0}},
        {"null server", "", kFile, view, true, false, false, false, false, false, {0, 2, 5}},
        {"null file", "", kFile, view, false, true, false, false, false, false, {2, 5}},
        {"null view", "", kFile, view, false, false, true, false, false, false, {3, 5}},
        {"null column count", "", kFile, view, false, false, false, true, false, false, {5}},
        {"null row count", "", kFile, view, false, false, false, false, true, false, {5}},
        {"null table", "", kFile, view, false, false, false, false, false, true, {0}},
        // The counts are written last: what fails before gives its own result.
        {"null counts, missing database", "", "missing.tdb", view, false, false, false, true, true, false, {2}},
        {"null counts, no such view", "", kFile, "NoSuchView", false, false, false, true, true, false, {3}},
        {"view of 256 bytes, blanks after the name", "", kFile, blanks256, false, false, false, false, false, false, {0}},
        {"view of 257 bytes", "", kFile, blanks256 + " ", false, false, false, false, false, false, {3, 5}},
        {"view of 70000 bytes", "", kFile, std::string(70000, 'v'), false, false, false, false, false, false, {3, 5}},
        {"view of 128 double-byte characters", "", kFile, Repeat(katakana, 128), false, false, false, false, false, false, {3, 5}},
        {"view ending in a lone lead byte", "", kFile, view + "\x83", false, false, false, false, false, false, {3}},
        {"view of a lone lead byte", "", kFile, "\x83", false, false, false, false, false, false, {3, 5}},
        {"empty view", "", kFile, "", false, false, false, false, false, false, {3, 5}},
        {"file of 257 bytes", "", std::string(257, 'f'), view, false, false, false, false, false, false, {2, 5}},
        {"file of 70000 bytes", "", std::string(70000, 'f'), view, false, false, false, false, false, false, {2, 5}},
        {"file ending in a lone lead byte", "", std::string(kFile) + "\x83", view, false, false, false, false, false, false, {0, 2}},
        {"empty file", "", "", view, false, false, false, false, false, false, {2, 5}},
        {"server of 300 bytes", nullptr, kFile, view, false, false, false, false, false, false, {2, 5}},
        {"server ending in a lone lead byte", "srv01\x83", kFile, view, false, false, false, false, false, false, {0, 2}},
        {"unknown server", "srv99", kFile, view, false, false, false, false, false, false, {2}},
        {"server's file", "srv01", kFile, view, false, false, false, false, false, false, {0}},
        {"climbing out of the server's folder", "srv01", std::string("..\\..\\data\\") + kFile, view, false, false, false, false, false, false, {2}},
        {"absolute path on a server", "srv01", client.dataDir + "\\" + kFile, view, false, false, false, false, false, false, {2}},
    };
    const std::string longServer(300, 's');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        report.Case(std::string("arguments: ") + c.name);
        robust::ImportArguments a;
        // The order of the tests matters: nullServer wins over the table's text, and an empty
        // server name is passed on as it is, since only the pointer is tested.
        a.server = c.nullServer ? nullptr : c.server ? c.server : longServer.c_str();
        // The pointers are borrowed from the case, which lives in the array until the loop is
        // over.
        a.file = c.nullFile ? nullptr : c.file.c_str();
        a.view = c.nullView ? nullptr : c.view.c_str();
        a.nullColumns = c.nullColumns;
        a.nullRows = c.nullRows;
        a.nullTable = c.nullTable;
        robust::ImportOutcome outcome = checker.Run(a, report);
        EXPECT_NE(c.make.end(), std::find(c.make.begin(), c.make.end(), outcome.make)) << "gave " << outcome.make;
        // Without a place for the table the analysis still succeeds, so the failure has to come
        // from the second export.
        if (c.nullTable) {
            EXPECT_EQ(TESSIK_FAILED, outcome.get) << "no place for the table";
        }
    }
    EXPECT_TRUE(robust::Clean(report));
}

// The exports called out of their order: nothing to build, nothing to free.
TEST_F(RobustArguments, CallsOutOfOrder)
{
    ViewCellTable* table = nullptr;
    // Nothing has been analysed yet: ending is still answered with 0, while building fails with or
    // without a place for the table.
    EXPECT_EQ(0, TermTessik());
    EXPECT_EQ(TESSIK_FAILED, GetViewEntry(&table));
    EXPECT_EQ(TESSIK_FAILED, GetViewEntry(nullptr));
    DWORD columns = 0, rows = 0;
    ASSERT_EQ(TESSIK_OK, MakeRangeFromView("", kFile, robust::kFixtureView, &columns, &rows));
    // The blocks held after one analysis are the measure for the second, which must leave the same
    // number.
    size_t analysed = robust::ModuleBlocks::Live(checker.Tessik());
    // A second analysis without TermTessik: the first one's buffers are freed, not piled up.
    ASSERT_EQ(TESSIK_OK, MakeRangeFromView("", kFile, robust::kFixtureView, &columns, &rows));
    EXPECT_EQ(analysed, robust::ModuleBlocks::Live(checker.Tessik()));
    ASSERT_EQ(TESSIK_OK, GetViewEntry(&table));
    // One analysis serves one successful GetViewEntry; the next call has nothing left to build
    // from.
    EXPECT_EQ(TESSIK_FAILED, GetViewEntry(&table));
    ASSERT_EQ(TESSIK_OK, MakeRangeFromView("", kFile, robust::kFixtureView, &columns, &rows));  // a built table held
    // Both the built table and the newer analysis are held at this point, and one call has to
    // release them. The call after it finds nothing and gives 0 all the same.
    EXPECT_EQ(0, TermTessik());
    EXPECT_EQ(0, TermTessik());
    EXPECT_EQ(0u, robust::ModuleBlocks::Live(checker.Tessik())) << "blocks of Tessik's after the last TermTessik";
}

// Each change runs after the analysis and before the table is built, so MakeRangeFromView sees the
// full fixture in every case and only the result of GetViewEntry differs.
TEST_F(RobustArguments, DatabaseChangesBetweenTheTwoExports)
{
    const std::string path = client.dataDir + "\\" + kFile;
    tambywriter::Database more = robust::ImportFixture();
    // One entry more than was analysed, a copy of the first: GetViewEntry has to fail rather than
    // return a larger table.
    more.views[0].entries.push_back(more.views[0].entries.front());
    tambywriter::Database fewer = robust::ImportFixture();
    // Keeps the first two entries; a view that shrank is still built with success.
    fewer.views[0].entries.resize(2);
    tambywriter::Database renamed = robust::ImportFixture();
    renamed.views[0].name = "Other";
    // The aliases go too, so that no other name of the old view is left in the file.
    renamed.views[0].aliases.clear();
    // Outlives the lambda that sets it, because the file must stay locked while GetViewEntry runs.
    HANDLE held = INVALID_HANDLE_VALUE;
    struct Change {
        const char* name;
        std::function<void()> change;
        int get;
    } changes[] = {
        {"vanishes", [&] { DeleteFileA(path.c_str()); }, TESSIK_CANNOT_OPEN},
        {"shrinks", [&] { support::WriteBytes(path, support::ReadBytes(path).substr(0, 300)); }, TESSIK_CANNOT_OPEN},
        {"becomes empty", [&] { support::WriteBytes(path, ""); }, TESSIK_CANNOT_OPEN},
        {"is held open without sharing",
         [&] { held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr); },
         TESSIK_CANNOT_OPEN},
        {"loses the view", [&] { Write(path, renamed); }, TESSIK_NO_VIEW},
        {"gains an entry", [&] { Write(path, more); }, TESSIK_FAILED},
        {"loses entries", [&] { Write(path, fewer); }, TESSIK_OK},
    };
    for (Change& c : changes) {
        SCOPED_TRACE(c.name);
        report.Case(std::string("database ") + c.name + " between the exports");
        // Undoes the change of the case before, which may have deleted, cut or rewritten the file.
        Write(path, robust::ImportFixture());
        robust::ImportArguments a;
        a.file = kFile;
        a.view = robust::kFixtureView;
        // The callback captures nothing and so converts to a plain function pointer; the change to
        // make travels through the context pointer.
        robust::ImportOutcome outcome = checker.Run(
            a, report, [](void* change) { (*static_cast<std::function<void()>*>(change))(); }, &c.change);
        // Opened with share mode 0, the handle would block the next Write. Resetting it keeps
        // later cases from closing it again.
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
        EXPECT_EQ(TESSIK_OK, outcome.make);
        EXPECT_EQ(c.get, outcome.get);
    }
    EXPECT_TRUE(robust::Clean(report));
}
