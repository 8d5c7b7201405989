// Mutated workspace objects in the real browse dialog: its tree of odd titles and
// counts, and OK on whatever it selected.
#include "browsecheck.h"
#include "campaigns.h"
#include "fixtures.h"
#include "tambylib/writer/tambywriter.h"

namespace robust {

void WorkspaceBrowseCampaign(const support::TestClient& client, BrowseChecker& checker, const Campaign& run,
                             Report& report)
{
    const std::string file = client.dataDir + "\\desktop.dsk";
    for (uint32_t i = 0; i < run.cases; ++i) {
        std::string name;
        std::string object = MutatedWorkspace(run, i, &name);
        report.Case("browse of " + name);
        tambywriter::Error error;
        if (!tambywriter::WriteDatabase(file, WorkspaceFile(object), &error)) {
            report.Problem("the workspace file cannot be written: " + error.message);
            continue;
        }
        checker.Run(HostBuffers(), report);
    }
}

}  // namespace robust
