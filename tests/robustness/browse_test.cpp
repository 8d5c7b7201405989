// GetDBInfoFromDesktop under injected faults (every client call, then every client
// allocation, of a browse over a version-7 workspace, and every call of one over 23
// pages), with hostile buffers from the host, and 200 times in one process: documented results, buffers written only within
// their effective lengths, nothing held, no growth of handles, GDI objects, windows or
// memory.
#include <windows.h>

#include <gtest/gtest.h>

#include "browsecheck.h"
#include "campaigns.h"
#include "faultwalks.h"
#include "fixtures.h"
#include "suite.h"
#include "tests/support/client.h"
#include "tests/support/fixture.h"
#include "texts.h"
#include "watch.h"

namespace {

class RobustBrowse : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(support::InstallHeldClient(&client, &library, "robust-browse"));
    }

    void TearDown() override
    {
        support::ReleaseHeldClient(&library);
    }

    void Install(const tambywriter::Workspace& workspace)
    {
        const std::string file = client.dataDir + "\\desktop.dsk";
        ASSERT_TRUE(checker.Start(library, file));
        tambywriter::Error error;
        ASSERT_TRUE(tambywriter::WriteWorkspace(file, workspace, &error)) << error.message;
    }

    support::TestClient client;
    HMODULE library = nullptr;
    robust::BrowseChecker checker;
    robust::Report report;
};

// text cut to fit length bytes (the effective length of the host's buffer) with its
// terminator, never in the middle of a character.
std::string Fitted(const std::string& text, unsigned long length)
{
    unsigned long effective = length > 260 ? 255 : length;
    return text.substr(0, effective ? robust::WholeCharacters(text, effective - 1) : 0);
}

}  // namespace

// One fault walk: the workspace it browses (its version, and 23 pages with 25
// databases or a few), what the faults hit, their status, and the least number of
// faults the walk must inject.
struct BrowseWalk {
    const char* name;
    int version;
    bool manyPages;
    const char* setting;   // robust::kFailCall or robust::kFailAlloc
    const char* settings;  // more client settings
    unsigned long leastFaults;
};

// Its name, in the test's name.
void PrintTo(const BrowseWalk& walk, std::ostream* out)
{
    *out << walk.name;
}

class RobustBrowseWalk : public RobustBrowse, public ::testing::WithParamInterface<BrowseWalk> {};

TEST_P(RobustBrowseWalk, FaultsOfABrowse)
{
    const BrowseWalk& walk = GetParam();
    ASSERT_NO_FATAL_FAILURE(Install(robust::WorkspaceFixture(walk.version, walk.manyPages)));
    robust::BrowseFaultWalk(client, checker, walk.setting, walk.settings, report);
    EXPECT_TRUE(robust::Clean(report));
    EXPECT_GT(report.Counts().faults, walk.leastFaults);
}

// "FailStatus=259": the faults answer "file not found", the one status the reader
// tells apart: a workspace file that cannot be found is tried again by its bare name.
// Many pages: page records beyond the slots, three chunks of entries.
INSTANTIATE_TEST_SUITE_P(Walks, RobustBrowseWalk,
                         ::testing::Values(BrowseWalk{"EveryClientCall", 7, false, robust::kFailCall, "", 20},
                                           BrowseWalk{"EveryClientCallFailingAsNotFound", 8, false, robust::kFailCall,
                                                      "FailStatus=259\r\n", 20},
                                           BrowseWalk{"EveryClientCallOfManyPages", 9, true, robust::kFailCall, "",
                                                      100},
                                           BrowseWalk{"EveryClientAllocation", 7, false, robust::kFailAlloc, "", 3}),
                         ::testing::PrintToStringParamName());

// Null buffers and lengths of 0 are refused before any dialog; every other length
// gets the chosen database's texts cut to fit, zeros after them, nothing beyond.
TEST_F(RobustBrowse, HostBuffers)
{
    const std::string file = u8"データ\\売上日報.tdb";
    tambywriter::Workspace workspace;
    workspace.version = 8;
    workspace.pages = {{true, u8"営業"}};
    workspace.databases = {{0, u8"日報", "srv01", file}};
    ASSERT_NO_FATAL_FAILURE(Install(workspace));
    const std::string ansiFile = support::Utf8ToAnsi(file);
    struct Case {
        unsigned long server, file;
        bool nullServer, nullFile;
    } cases[] = {
        {260, 260, true, false}, {260, 260, false, true}, {0, 260, false, false}, {260, 0, false, false},
        {1, 1, false, false},    {2, 2, false, false},    {3, 3, false, false},   {4, 4, false, false},
        {6, 5, false, false},    {7, 9, false, false},    {8, 10, false, false},  {9, 11, false, false},
        {255, 255, false, false}, {260, 260, false, false}, {261, 261, false, false},
        {0x7FFFFFFF, 0xFFFFFFFF, false, false},
    };
    for (const Case& c : cases) {
        std::string name = "buffers " + std::to_string(c.server) + (c.nullServer ? " (null)" : "") + ", " +
                           std::to_string(c.file) + (c.nullFile ? " (null)" : "");
        SCOPED_TRACE(name);
        report.Case(name);
        robust::HostBuffers buffers;
        buffers.serverLength = c.server;
        buffers.fileLength = c.file;
        buffers.nullServer = c.nullServer;
        buffers.nullFile = c.nullFile;
        robust::BrowseOutcome outcome = checker.Run(buffers, report);
        bool refused = c.nullServer || c.nullFile || c.server == 0 || c.file == 0;
        EXPECT_EQ(refused ? "" : Fitted("srv01", c.server), outcome.server);
        EXPECT_EQ(refused ? "" : Fitted(ansiFile, c.file), outcome.file);
    }
    EXPECT_TRUE(robust::Clean(report));
}

TEST_F(RobustBrowse, MutatedWorkspacesInTheDialog)
{
    ASSERT_NO_FATAL_FAILURE(Install(robust::WorkspaceFixture(8, false)));
    robust::WorkspaceBrowseCampaign(client, checker, {22, 90}, report);
    EXPECT_TRUE(robust::Clean(report));
}

TEST_F(RobustBrowse, TwoHundredBrowsesInOneProcess)
{
    ASSERT_NO_FATAL_FAILURE(Install(robust::WorkspaceFixture(8, true)));
    // What a first browse of this workspace keeps for the process (the tree's scroll
    // bars), and the heap checking's pool of recently freed blocks, are not growth.
    robust::Report warmUp(false);
    for (int i = 0; i < 20; ++i)
        checker.Run(robust::HostBuffers(), warmUp);
    robust::ProcessResources before = robust::TakeResources();
    ASSERT_GE(before.gdiObjects, 0) << "GDI objects cannot be counted in this process";
    size_t clientBlocks = checker.ClientOwnBlocks();
    size_t corvaneBlocks = checker.CorvaneBlocks();
    for (int i = 0; i < 200; ++i) {
        report.Case("browse " + std::to_string(i + 1) + " of 200");
        checker.Run(robust::HostBuffers(), report);
    }
    robust::ProcessResources after = robust::TakeResources();
    EXPECT_TRUE(robust::Clean(report));
    EXPECT_EQ(clientBlocks, checker.ClientOwnBlocks()) << "blocks the client library allocated for itself";
    EXPECT_EQ(corvaneBlocks, checker.CorvaneBlocks()) << "blocks of Corvane's";
    EXPECT_EQ(before.handles, after.handles);
    EXPECT_EQ(before.gdiObjects, after.gdiObjects);
    EXPECT_EQ(before.windows, after.windows);
    EXPECT_LT(after.committed, before.committed + 256 * 1024)
        << robust::ResourcesText(before) << " before, " << robust::ResourcesText(after) << " after";
    printf("200 browses: %s before, %s after\n", robust::ResourcesText(before).c_str(),
           robust::ResourcesText(after).c_str());
}
