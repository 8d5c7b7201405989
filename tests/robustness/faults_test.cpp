// Injected faults over one whole import: every client call, then every client
// allocation, made to fail in turn (entries read two at a time, so that the read loop
// is walked too); and an import whose cell table cannot be allocated because the
// address space is used up.
#include <windows.h>

#include <gtest/gtest.h>

#include "faultwalks.h"
#include "fixtures.h"
#include "importcheck.h"
#include "suite.h"
#include "tests/support/client.h"

#include <memory>
#include <vector>

namespace {

// The address space reserved in pieces of at least smallest bytes, as long as the system
// gives such pieces, so that no block of that size can be had; given back when the
// scope ends. The system places the pieces: Wine allocates inside regions that it
// shows as reserved, so a walk over the free regions would not use them up.
class AddressSpaceUsedUp {
public:
    explicit AddressSpaceUsedUp(SIZE_T smallest)
    {
        for (SIZE_T piece = SIZE_T(256) << 20; piece >= smallest; piece /= 2) {
            while (void* taken = VirtualAlloc(nullptr, piece, MEM_RESERVE, PAGE_NOACCESS))
                reserved.push_back(taken);
        }
    }
    ~AddressSpaceUsedUp()
    {
        for (void* region : reserved)
            VirtualFree(region, 0, MEM_RELEASE);
    }
    AddressSpaceUsedUp(const AddressSpaceUsedUp&) = delete;
    AddressSpaceUsedUp& operator=(const AddressSpaceUsedUp&) = delete;

private:
    std::vector<void*> reserved;
};

const char kSettings[] = "EntriesPerRead=2\r\n";

class RobustFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(support::CreateClient(&client, "robust-faults", kSettings));
        support::UseClientSettings(client);
        ASSERT_TRUE(checker.Start());
        tambywriter::Error error;
        ASSERT_TRUE(tambywriter::WriteDatabase(client.dataDir + "\\faults.tdb", robust::ImportFixture(), &error))
            << error.message;
    }

    support::TestClient client;
    robust::ImportChecker checker;
    robust::Report report;
};

}  // namespace

// One fault walk over an import: what the faults hit and the least number of faults
// it must inject.
struct ImportWalk {
    const char* name;
    const char* setting;  // robust::kFailCall or robust::kFailAlloc
    unsigned long leastFaults;
};

// Its name, in the test's name.
void PrintTo(const ImportWalk& walk, std::ostream* out)
{
    *out << walk.name;
}

class RobustFaultsWalk : public RobustFaults, public ::testing::WithParamInterface<ImportWalk> {};

TEST_P(RobustFaultsWalk, FaultsOfAnImport)
{
    const ImportWalk& walk = GetParam();
    robust::ImportFaultWalk(client, checker, walk.setting, kSettings, "faults.tdb", robust::kFixtureView, report);
    EXPECT_TRUE(robust::Clean(report));
    EXPECT_GT(report.Counts().faults, walk.leastFaults);
}

// An import makes many client calls, and a few allocations.
INSTANTIATE_TEST_SUITE_P(Walks, RobustFaultsWalk,
                         ::testing::Values(ImportWalk{"EveryClientCall", robust::kFailCall, 50},
                                           ImportWalk{"EveryClientAllocation", robust::kFailAlloc, 5}),
                         ::testing::PrintToStringParamName());

// 256 columns and 8191 entries of one empty value each: a cell table of 8 MiB, which
// cannot be had once the address space is used up between the two exports.
TEST_F(RobustFaults, CellTableBeyondTheAddressSpace)
{
    const SIZE_T table = 20 + 4u * 8192 * 256;
    tambywriter::Database database;
    tambywriter::View view;
    view.name = "Wide";
    for (int i = 0; i < 256; ++i) {
        tambywriter::Column column;
        column.title = "c" + std::to_string(i);
        view.columns.push_back(column);
    }
    view.generatedCount = 8191;
    view.generate = [](DWORD, tambywriter::Entry* entry) { entry->values.assign(1, tambywriter::Value::Null()); };
    database.views = {view};
    tambywriter::Error error;
    ASSERT_TRUE(tambywriter::WriteDatabase(client.dataDir + "\\wide.tdb", database, &error)) << error.message;

    struct Context {
        SIZE_T table;
        std::unique_ptr<AddressSpaceUsedUp> used;
        bool tableRefused = false;
    } context = {table, nullptr};
    report.Case("cell table of 8 MiB with the address space used up");
    robust::ImportArguments arguments;
    arguments.file = "wide.tdb";
    arguments.view = "Wide";
    robust::ImportOutcome outcome = checker.Run(
        arguments, report,
        [](void* p) {
            Context* c = static_cast<Context*>(p);
            // No region left that holds the table, with room to spare for small blocks.
            c->used.reset(new AddressSpaceUsedUp(c->table - (1u << 20)));
            HGLOBAL probe = GlobalAlloc(GMEM_FIXED, c->table);
            c->tableRefused = probe == nullptr;
            if (probe)
                GlobalFree(probe);
        },
        &context);
    context.used.reset();
    report.Faults(1);
    ASSERT_TRUE(context.tableRefused) << "the address space was not used up";
    EXPECT_EQ(TESSIK_OK, outcome.make);
    EXPECT_EQ(256u, outcome.columns);
    EXPECT_EQ(8192u, outcome.rows);
    EXPECT_EQ(TESSIK_FAILED, outcome.get);
    EXPECT_TRUE(robust::Clean(report));

    // With the address space back the same import builds its table.
    report.Case("the same import with the address space back");
    outcome = checker.Run(arguments, report);
    EXPECT_EQ(TESSIK_OK, outcome.get);
    EXPECT_TRUE(robust::Clean(report));
}
