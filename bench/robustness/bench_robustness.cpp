// The robustness suite's campaigns at any length (see benchframe.h), those that go
// through the DLLs as a host does: seeded mutations of database files, designs,
// entries and of what the library hands Tessik, workspace objects shown in Corvane's
// browse dialog, then the fault walks over an import and a browse.
#include <windows.h>

#include "benchframe.h"
#include "tests/robustness/browsecheck.h"
#include "tests/robustness/faultwalks.h"
#include "tests/robustness/fixtures.h"
#include "tests/robustness/importcheck.h"

namespace benchrobust {

const char* const kProgram = "bench_robustness";

bool Campaigns(const Bench& bench, CampaignList* out)
{
    static robust::ImportChecker importer;
    static robust::BrowseChecker browser;
    const support::TestClient& client = bench.client;
    HMODULE library = bench.library;
    const robust::Campaign run = bench.run;
    const std::string workspace = client.dataDir + "\\desktop.dsk";
    tambywriter::Error error;
    if (!importer.Start() ||
        !tambywriter::WriteDatabase(client.dataDir + "\\faults.tdb", robust::ImportFixture(), &error))
        return false;
    *out = {
        {"database", [&client, run](robust::Report& r) { robust::DatabaseFileCampaign(client, importer, run, r); }},
        {"design", [&client, run](robust::Report& r) { robust::DesignFileCampaign(client, importer, run, r); }},
        {"entries", [&client, run](robust::Report& r) { robust::EntryFileCampaign(client, importer, run, r); }},
        {"handout", [&client, run](robust::Report& r) { robust::HandOutCampaign(client, importer, run, r); }},
        {"workspacebrowse",
         [&client, library, workspace, run](robust::Report& r) {
             if (!browser.Start(library, workspace)) {
                 r.Problem("the browse cannot be watched");
                 return;
             }
             robust::WorkspaceBrowseCampaign(client, browser, run, r);
         }},
        {"importfaults",
         [&client](robust::Report& r) {
             for (const char* setting : {robust::kFailCall, robust::kFailAlloc})
                 robust::ImportFaultWalk(client, importer, setting, "EntriesPerRead=2\r\n", "faults.tdb",
                                         robust::kFixtureView, r);
         }},
        {"browsefaults",
         [&client, library, workspace](robust::Report& r) {
             tambywriter::Error failure;
             if (!browser.Start(library, workspace) ||
                 !tambywriter::WriteWorkspace(workspace, robust::WorkspaceFixture(7, false), &failure)) {
                 r.Problem("the browse cannot be watched or its workspace written");
                 return;
             }
             for (const char* setting : {robust::kFailCall, robust::kFailAlloc})
                 robust::BrowseFaultWalk(client, browser, setting, "", r);
         }},
    };
    return true;
}

}  // namespace benchrobust
