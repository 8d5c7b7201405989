// main of the campaign programs (see benchframe.h).
#include "benchframe.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/clock.h"

namespace {

// Drives a campaign program: parse the options, install a client, load its library, let the linked
// program build its campaigns, then run the selected ones and print a line for each. The exit code
// is 2 for bad options, 3 for failed setup, 1 for problems found and 0 otherwise.
bool Parse(int argc, char** argv, robust::Campaign* run, std::string* only)
{
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // An option given last without its value falls through to false, so the usage is printed.
        bool more = i + 1 < argc;
        // Base 0 lets strtoul take hex and octal: 0x10 is 16, 010 is 8.
        if (argument == "--seed" && more)
            run->seed = static_cast<uint32_t>(strtoul(argv[++i], nullptr, 0));
        else if (argument == "--cases" && more)
            run->cases = static_cast<uint32_t>(strtoul(argv[++i], nullptr, 0));
        else if (argument == "--only" && more)
            *only = std::string(",") + argv[++i] + ",";
        else
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    using benchrobust::kProgram;
    // The campaigns keep references to bench.client, so bench must outlive their list.
    benchrobust::Bench bench;
    std::string only;
    if (!Parse(argc, argv, &bench.run, &only)) {
        fprintf(stderr, "usage: %s [--seed S] [--cases N] [--only NAME,NAME...]\n", kProgram);
        return 2;
    }
    robust::InstallCrashReport();
    support::UnregisterClients();
    if (!support::CreateClient(&bench.client, kProgram) || !support::RegisterClient(bench.client)) {
        fprintf(stderr, "%s: cannot install a client\n", kProgram);
        return 3;
    }
    support::UseClientSettings(bench.client);
    bench.library = LoadLibraryA((bench.client.dir + "\\TAMBYLIB.dll").c_str());
    benchrobust::CampaignList campaigns;
    if (!bench.library || !benchrobust::Campaigns(bench, &campaigns)) {
        fprintf(stderr, "%s: cannot watch the libraries or write the fixtures\n", kProgram);
        return 3;
    }
    bool clean = true;
    for (const auto& campaign : campaigns) {
        // The commas on both sides make whole names match: --only workspace is held as
        // ",workspace," and does not select workspacebrowse.
        if (!only.empty() && only.find(std::string(",") + campaign.first + ",") == std::string::npos)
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
        // Keeps finished results in redirected output if a later campaign brings the process down.
        fflush(stdout);
    }
    support::UnregisterClients();
    FreeLibrary(bench.library);
    printf("%s (seed %u, %u cases a campaign)\n", robust::FiguresLine(robust::ProcessFigures()).c_str(), bench.run.seed,
           bench.run.cases);
    return clean ? 0 : 1;
}
