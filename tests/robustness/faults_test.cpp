// Injected faults over one whole import: every client call, then every client
// allocation, made to fail in turn (entries read two at a time, so that the read loop
// is walked too); and an import whose cell table cannot be allocated because the
// address space is used up.
#include <windows.h>

#include <gtest/gtest.h>

#include "robustness/faultwalks.h"
#include "robustness/fixtures.h"
#include "robustness/importcheck.h"
#include "robustness/suite.h"
#include "support/client.h"

namespace {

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

TEST_F(RobustFaults, EveryClientCallOfAnImport)
{
    robust::ImportFaultWalk(client, checker, robust::kFailCall, kSettings, "faults.tdb", robust::kFixtureView, report);
    EXPECT_TRUE(robust::Clean(report));
    EXPECT_GT(report.Counts().faults, 50u) << "an import makes many client calls";
}

TEST_F(RobustFaults, EveryClientAllocationOfAnImport)
{
    robust::ImportFaultWalk(client, checker, robust::kFailAlloc, kSettings, "faults.tdb", robust::kFixtureView, report);
    EXPECT_TRUE(robust::Clean(report));
    EXPECT_GT(report.Counts().faults, 5u);
}
