// Database files and what the client library hands Tessik, mutated from fixed seeds:
// each case ends with a documented result, a sound table or none, and nothing held.
#include <windows.h>

#include <gtest/gtest.h>

#include "robustness/campaigns.h"
#include "robustness/importcheck.h"
#include "robustness/suite.h"
#include "support/client.h"
#include "support/scratch.h"

namespace {

class RobustImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(support::CreateClient(&client, "robust-import"));
        support::UseClientSettings(client);
        ASSERT_TRUE(checker.Start()) << "Tessik's blocks and its client library cannot be watched";
    }

    support::TestClient client;
    robust::ImportChecker checker;
    robust::Report report;
};

}  // namespace

TEST_F(RobustImport, DatabaseFiles)
{
    robust::DatabaseFileCampaign(client, checker, {11, 150}, report);
    EXPECT_TRUE(robust::Clean(report));
}

TEST_F(RobustImport, DesignItems)
{
    robust::DesignFileCampaign(client, checker, {12, 200}, report);
    EXPECT_TRUE(robust::Clean(report));
}

TEST_F(RobustImport, Entries)
{
    robust::EntryFileCampaign(client, checker, {13, 200}, report);
    EXPECT_TRUE(robust::Clean(report));
}

TEST_F(RobustImport, WhatTheLibraryHandsOut)
{
    robust::HandOutCampaign(client, checker, {14, 300}, report);
    EXPECT_TRUE(robust::Clean(report));
}
