// The robustness suite's workspace campaign at any length (see benchframe.h):
// mutated workspace objects read by desktop objects, Corvane linked into this program.
#include <cstdio>

#include "benchframe.h"
#include "tests/support/inprocess.h"

namespace benchrobust {

const char* const kProgram = "bench_robustness_reader";

bool Campaigns(const Bench& bench, CampaignList* out)
{
    // Detached by nothing: the process ends after the campaigns, as with a DLL that
    // is still loaded at exit.
    if (!support::AttachCorvaneInProcess()) {
        fprintf(stderr, "%s: Corvane.dll is loaded beside the Corvane linked in\n", kProgram);
        return false;
    }
    const support::TestClient& client = bench.client;
    HMODULE library = bench.library;
    const robust::Campaign run = bench.run;
    *out = {
        {"workspace",
         [&client, library, run](robust::Report& r) { robust::WorkspaceCampaign(client, library, run, r); }},
    };
    return true;
}

}  // namespace benchrobust
