// Database files and what the client library hands Tessik, mutated from fixed seeds:
// each case ends with a documented result, a sound table or none, and nothing held.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "campaigns.h"
#include "corvane/client/tambyapi.h"
#include "fixtures.h"
#include "handout.h"
#include "importcheck.h"
#include "libraryprobe.h"
#include "mutator.h"
#include "suite.h"
#include "tambylib/format/tambyformat.h"
#include "tests/support/client.h"
#include "tests/support/importtable.h"
#include "tests/support/scratch.h"

namespace {

void* realRelease;

STATUS WINAPI FreeTwice(MEMHANDLE memory)
{
    auto free = reinterpret_cast<STATUS(WINAPI*)(MEMHANDLE)>(realRelease);
    free(memory);
    return free(memory);
}

BOOL WINAPI UnlockTwice(MEMHANDLE memory)
{
    auto unlock = reinterpret_cast<BOOL(WINAPI*)(MEMHANDLE)>(realRelease);
    unlock(memory);
    return unlock(memory);
}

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

// Found by the hand-out campaign: entry buffers cut short within an entry, whose own
// lengths then claim bytes past the buffer. A text list whose count lies past it must
// reach no client call; a text cut by the buffer's end must not either (the library
// refused such a pointer when the bytes past the buffer were its own guard). Past the
// buffer lies no readable memory: the import fails, and nothing is refused.
TEST_F(RobustImport, EntryBufferCutShortWithinAnEntry)
{
    std::string bytes = robust::DatabaseBytes(robust::ImportFixture(), client.dataDir + "\\cut.tdb");
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(support::WriteBytes(client.dataDir + "\\cut.tdb", bytes));
    ASSERT_TRUE(robust::InstallHandOut(checker.Tessik()));
    const struct {
        const char* field;
        unsigned past;
    } cuts[] = {
        {"text list count", 0},  // the list's count and lengths past the buffer
        {"text", 0},             // the first text wholly past the buffer
        {"text", 2},             // the buffer ends inside the first text
    };
    for (const auto& cut : cuts) {
        robust::HandOutPlan plan;
        plan.target = robust::HandOutPlan::kCutAtField;
        plan.cutField = cut.field;
        plan.cutPast = cut.past;
        report.Case(std::string("entry buffer cut ") + std::to_string(cut.past) + " bytes into the first " +
                    cut.field);
        robust::ImportArguments arguments;
        arguments.file = "cut.tdb";
        arguments.view = robust::kFixtureView;
        robust::SetHandOutPlan(&plan);
        robust::ImportOutcome outcome = checker.Run(arguments, report);
        robust::SetHandOutPlan(nullptr);
        EXPECT_FALSE(plan.applied.empty()) << cut.field;
        EXPECT_EQ(TESSIK_OK, outcome.make) << plan.applied;
        EXPECT_EQ(TESSIK_FAILED, outcome.get) << plan.applied;
    }
    EXPECT_TRUE(robust::Clean(report)) << report.Summary();
}

// Found by the database file campaign: a header whose directory lies past the end of
// the file, with a count whose directory would not fit in memory, made the library
// ask for a block beyond what a vector can hold, which ended the host's process.
TEST_F(RobustImport, DirectoryPastTheEndOfTheFile)
{
    std::string bytes = robust::DatabaseBytes(robust::ImportFixture(), client.dataDir + "\\base.tdb");
    ASSERT_FALSE(bytes.empty());
    const unsigned long offsets[] = {static_cast<unsigned long>(bytes.size()) + 1, 0x80000000UL, 0xFFFFFFFFUL};
    for (unsigned long offset : offsets) {
        report.Case("directory at " + std::to_string(offset) + " of " + std::to_string(bytes.size()) + " bytes");
        std::string file = bytes;
        robust::PutDword(&file, tambyfmt::kHeaderDirectoryOffset, offset);
        robust::PutDword(&file, tambyfmt::kHeaderDirectoryCount, 166846336);
        ASSERT_TRUE(support::WriteBytes(client.dataDir + "\\past.tdb", file));
        robust::ProbeDatabase("past.tdb", robust::kFixtureView, file, checker.Client(), report);
        robust::ImportArguments arguments;
        arguments.file = "past.tdb";
        arguments.view = robust::kFixtureView;
        EXPECT_EQ(TESSIK_CANNOT_OPEN, checker.Run(arguments, report).make);
    }
    EXPECT_TRUE(robust::Clean(report));
}

// A release that Tessik made twice is refused and counted by the client library, and
// the check after each export reports it: such a fault cannot pass the suite.
TEST_F(RobustImport, AReleaseMadeTwiceIsReported)
{
    std::string bytes = robust::DatabaseBytes(robust::ImportFixture(), client.dataDir + "\\twice.tdb");
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(support::WriteBytes(client.dataDir + "\\twice.tdb", bytes));
    struct Case {
        const char* name;
        WORD ordinal;
        void* twice;
        const char* refused;
    } cases[] = {
        {"every free made twice", TAMBY_ORD_OSMemFree, reinterpret_cast<void*>(FreeTwice), "double frees"},
        {"every unlock made twice", TAMBY_ORD_OSUnlockObject, reinterpret_cast<void*>(UnlockTwice),
         "unlocks of unlocked blocks"},
    };
    robust::ImportArguments arguments;
    arguments.file = "twice.tdb";
    arguments.view = robust::kFixtureView;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        robust::Report seen(false);  // a fault made on purpose: not one of the suite's figures
        {
            support::SlotPatch patch(support::OrdinalImportSlot(checker.Tessik(), "TAMBYLIB.dll", c.ordinal), c.twice);
            ASSERT_TRUE(patch.Installed());
            realRelease = patch.Original();
            seen.Case(c.name);
            checker.Run(arguments, seen);
        }
        seen.Finish();
        EXPECT_GT(seen.Counts().refused, 0u);
        EXPECT_NE(std::string::npos, seen.Summary().find(c.refused)) << seen.Summary();
        checker.Client().ResetCounters();
    }
    EXPECT_EQ(0, checker.Run(arguments, report).get) << "the same import, released once";
    EXPECT_TRUE(robust::Clean(report));
}
