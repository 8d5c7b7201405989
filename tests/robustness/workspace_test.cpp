// Corvane's workspace reader on mutated workspace objects of versions 7, 8 and 9, and
// on a workspace file that vanishes or shrinks between two reads: the result, the page
// records and database nodes the header calls for, texts that fit, nothing held.
#include <windows.h>

#include <gtest/gtest.h>

#include "campaigns.h"
#include "corvane/browser/databasenode.h"
#include "corvane/client/desktop.h"
#include "corvane/foundation/services.h"
#include "fixtures.h"
#include "suite.h"
#include "tests/support/client.h"
#include "tests/support/diagnostics.h"
#include "tests/support/scratch.h"
#include "watch.h"

namespace {

// Reads workspace files with the real desktop object under the page and database reader's hardest
// conditions: mutated objects, and a file that changes between reads. Each test gets a freshly
// installed client whose library stays loaded, so the library's counters can be compared across a
// read. The first test leaves its cases to the workspace campaign; the second drives one desktop
// through a fixed row of file states. Both collect their findings in the shared report, which must
// be clean at the end.
class RobustWorkspace : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(support::InstallHeldClient(&client, &library, "robust-workspace"));
    }

    void TearDown() override
    {
        support::ReleaseHeldClient(&library);
    }

    support::TestClient client;
    HMODULE library = nullptr;
    robust::Report report;
};

int Pages(desktop* d)
{
    int pages = 0;
    for (int slot = 0; slot < DESKTOP_MAX_PAGES; ++slot)
        pages += d->desktopGetPage(slot) ? 1 : 0;
    return pages;
}

}  // namespace

TEST_F(RobustWorkspace, MutatedObjects)
{
    robust::WorkspaceCampaign(client, library, {21, 600}, report);
    EXPECT_TRUE(robust::Clean(report));
}

// One desktop object reads again and again while the file changes under it.
TEST_F(RobustWorkspace, FileVanishesOrShrinksBetweenReads)
{
    const std::string file = client.dataDir + "\\desktop.dsk";
    const std::string whole = tambywriter::EncodeWorkspaceObject(robust::WorkspaceFixture(8, false));
    auto writeObject = [&](const std::string& object) {
        tambywriter::Error error;
        return tambywriter::WriteDatabase(file, robust::WorkspaceFile(object), &error);
    };
    auto cutFile = [&](size_t keep) {
        std::string bytes = support::ReadBytes(file);
        return support::WriteBytes(file, bytes.substr(0, keep));
    };
    struct Step {
        const char* name;
        std::function<bool()> change;
        int result;
        int pages;
    } steps[] = {
        {"whole", [&] { return writeObject(whole); }, 1, 3},
        {"vanished", [&] { return DeleteFileA(file.c_str()) != 0; }, 0, 0},
        {"back", [&] { return writeObject(whole); }, 1, 3},
        {"file cut in half", [&] { return cutFile(support::ReadBytes(file).size() / 2); }, 0, 0},
        {"empty file", [&] { return cutFile(0); }, 0, 0},
        {"object of 30 bytes", [&] { return writeObject(whole.substr(0, 30)); }, 1, 0},
        {"object cut inside the databases", [&] { return writeObject(whole.substr(0, whole.size() - 100)); }, 0, 3},
        {"whole again", [&] { return writeObject(whole); }, 1, 3},
    };
    res* resources = nullptr;
    ASSERT_TRUE(servicesGetServicesRes(&resources));
    desktop* d = new desktop;
    ASSERT_TRUE(d->desktopInitialize(resources) && d->desktopPrepare());
    robust::ClientWatch held(library);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        report.Case(std::string("workspace file ") + step.name);
        ASSERT_TRUE(step.change());
        TAMBY_DIAGNOSTICS before, after;
        held.Read(&before);
        EXPECT_EQ(step.result, d->desktopRead());
        EXPECT_EQ(step.pages, Pages(d));
        held.Read(&after);
        EXPECT_EQ("", robust::HeldGrowth(before, after)) << "held after the read";
        EXPECT_EQ("", support::RefusedCalls(after, before)) << "refused as misuse";
    }
    d->desktopTerminate();
    baseDelete(d);
    EXPECT_TRUE(robust::Clean(report));
}
