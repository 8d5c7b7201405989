// The robustness suite's campaigns at any length: seeded mutations of database files,
// designs, entries, what the library hands Tessik and workspace objects (read, and
// shown in the browse dialog), then the fault walks over an import and a browse. Registers a client of its own in the
// prefix (and removes it at the end), so it must not run beside the tests.
//
//   bench_robustness [--seed S] [--cases N] [--only NAME,NAME...]
//
// Each campaign runs N cases from seed S; its problems are printed, and the figures at
// the end. Exit code 1 when any case found a problem.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "robustness/browsecheck.h"
#include "robustness/campaigns.h"
#include "robustness/faultwalks.h"
#include "robustness/fixtures.h"
#include "robustness/importcheck.h"
#include "robustness/report.h"
#include "support/client.h"
#include "support/clock.h"

namespace {

struct Options {
    robust::Campaign run{1000, 500};
    std::string only;
};

bool Parse(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool more = i + 1 < argc;
        if (argument == "--seed" && more)
            options->run.seed = static_cast<uint32_t>(strtoul(argv[++i], nullptr, 0));
        else if (argument == "--cases" && more)
            options->run.cases = static_cast<uint32_t>(strtoul(argv[++i], nullptr, 0));
        else if (argument == "--only" && more)
            options->only = std::string(",") + argv[++i] + ",";
        else
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, &options)) {
        fprintf(stderr, "usage: bench_robustness [--seed S] [--cases N] [--only NAME,NAME...]\n");
        return 2;
    }
    robust::InstallCrashReport();
    support::TestClient client;
    support::UnregisterClients();
    if (!support::CreateClient(&client, "bench-robustness") || !support::RegisterClient(client)) {
        fprintf(stderr, "bench_robustness: cannot install a client\n");
        return 3;
    }
    support::UseClientSettings(client);
    HMODULE library = LoadLibraryA((client.dir + "\\TAMBYLIB.dll").c_str());
    robust::ImportChecker importer;
    robust::BrowseChecker browser;
    const std::string workspace = client.dataDir + "\\desktop.dsk";
    tambywriter::Error error;
    if (!library || !importer.Start() ||
        !tambywriter::WriteDatabase(client.dataDir + "\\faults.tdb", robust::ImportFixture(), &error)) {
        fprintf(stderr, "bench_robustness: cannot watch the libraries or write the fixtures\n");
        return 3;
    }
    const robust::Campaign run = options.run;
    const std::vector<std::pair<const char*, std::function<void(robust::Report&)>>> campaigns = {
        {"database", [&](robust::Report& r) { robust::DatabaseFileCampaign(client, importer, run, r); }},
        {"design", [&](robust::Report& r) { robust::DesignFileCampaign(client, importer, run, r); }},
        {"entries", [&](robust::Report& r) { robust::EntryFileCampaign(client, importer, run, r); }},
        {"handout", [&](robust::Report& r) { robust::HandOutCampaign(client, importer, run, r); }},
        {"workspace", [&](robust::Report& r) { robust::WorkspaceCampaign(client, library, run, r); }},
        {"workspacebrowse", [&](robust::Report& r) {
             if (!browser.Start(library, workspace)) {
                 r.Problem("the browse cannot be watched");
                 return;
             }
             robust::WorkspaceBrowseCampaign(client, browser, run, r);
         }},
        {"importfaults", [&](robust::Report& r) {
             for (const char* setting : {robust::kFailCall, robust::kFailAlloc})
                 robust::ImportFaultWalk(client, importer, setting, "EntriesPerRead=2\r\n", "faults.tdb",
                                         robust::kFixtureView, r);
         }},
        {"browsefaults", [&](robust::Report& r) {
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
    bool clean = true;
    for (const auto& campaign : campaigns) {
        if (!options.only.empty() && options.only.find(std::string(",") + campaign.first + ",") == std::string::npos)
            continue;
        robust::Report report;
        double start = support::Seconds();
        campaign.second(report);
        report.Finish();
        printf("%-16s %6lu cases %5lu faults %7.1f s  %s\n", campaign.first, report.Counts().cases,
               report.Counts().faults, support::Seconds() - start, report.OutcomesText().c_str());
        if (!report.Clean()) {
            clean = false;
            printf("%s", report.Summary(50).c_str());
        }
        fflush(stdout);
    }
    support::UnregisterClients();
    FreeLibrary(library);
    printf("%s (seed %u, %u cases a campaign)\n", robust::FiguresLine(robust::ProcessFigures()).c_str(), run.seed,
           run.cases);
    return clean ? 0 : 1;
}
