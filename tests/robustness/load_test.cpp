// 1,000 whole imports in one process, each checked as every import of the suite is
// (documented results, a sound table, no block of Tessik's or object of the client
// library left): and no growth of handles, GDI objects, windows or memory.
#include <windows.h>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "importcheck.h"
#include "suite.h"
#include "tests/support/client.h"
#include "watch.h"

TEST(RobustLoad, AThousandImportsInOneProcess)
{
    support::TestClient client;
    ASSERT_TRUE(support::CreateClient(&client, "robust-load", "EntriesPerRead=7\r\n"));
    support::UseClientSettings(client);
    robust::ImportChecker checker;
    ASSERT_TRUE(checker.Start());
    tambywriter::Database database = robust::ImportFixture();
    std::vector<tambywriter::Entry> entries = database.views[0].entries;
    for (int copy = 0; copy < 9; ++copy)
        database.views[0].entries.insert(database.views[0].entries.end(), entries.begin(), entries.end());
    tambywriter::Error error;
    ASSERT_TRUE(tambywriter::WriteDatabase(client.dataDir + "\\load.tdb", database, &error)) << error.message;

    robust::ImportArguments arguments;
    arguments.file = "load.tdb";
    arguments.view = robust::kFixtureView;
    robust::Report warmUp(false);
    for (int i = 0; i < 20; ++i)
        checker.Run(arguments, warmUp);
    robust::ProcessResources before = robust::TakeResources();
    ASSERT_GE(before.gdiObjects, 0) << "GDI objects cannot be counted in this process";
    size_t clientBlocks = checker.ClientOwnBlocks();
    robust::Report report;
    for (int i = 0; i < 1000; ++i) {
        report.Case("import " + std::to_string(i + 1) + " of 1000");
        robust::ImportOutcome outcome = checker.Run(arguments, report);
        if (outcome.get != TESSIK_OK)
            report.Problem("gave " + std::to_string(outcome.make) + "/" + std::to_string(outcome.get));
    }
    robust::ProcessResources after = robust::TakeResources();
    EXPECT_TRUE(robust::Clean(report));
    EXPECT_EQ(clientBlocks, checker.ClientOwnBlocks()) << "blocks the client library allocated for itself";
    EXPECT_EQ(before.handles, after.handles);
    EXPECT_EQ(before.gdiObjects, after.gdiObjects);
    EXPECT_EQ(before.windows, after.windows);
    // Under Wine's heap checking the committed size wanders by a few 64 KiB segments
    // (without it, it stays flat over thousands of imports); a leak of a cell table or of
    // the client's blocks is caught per import by the checker, so this bound is loose.
    EXPECT_LT(after.committed, before.committed + 1024 * 1024);
    printf("1000 imports: %s before, %s after\n", robust::ResourcesText(before).c_str(),
           robust::ResourcesText(after).c_str());
}
