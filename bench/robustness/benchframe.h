// The frame of the campaign programs: options, the client they register, the loop over
// their campaigns and the figures. Two programs share it, because Corvane.dll and a
// Corvane linked into the program never meet in one process: bench_robustness
// (Tessik, and Corvane.dll's browse) and bench_robustness_reader (Corvane's workspace
// reader, linked in).
//
//   bench_robustness[_reader] [--seed S] [--cases N] [--only NAME,NAME...]
//
// Each campaign runs N cases from seed S; its problems are printed, and the figures at
// the end. Exit code 1 when any case found a problem. Each program registers a client
// of its own in the prefix (and removes it at the end), so it must not run beside the
// tests.
#ifndef BENCH_ROBUSTNESS_BENCHFRAME_H
#define BENCH_ROBUSTNESS_BENCHFRAME_H

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/robustness/campaigns.h"
#include "tests/robustness/report.h"
#include "tests/support/client.h"

namespace benchrobust {

struct Bench {
    support::TestClient client;
    HMODULE library = nullptr;  // the client's TAMBYLIB.dll, held for the whole run
    robust::Campaign run{1000, 500};
};

using CampaignList = std::vector<std::pair<const char*, std::function<void(robust::Report&)>>>;

// Each program's own: its name and its campaigns, in order; false (after a message on
// stderr) when they cannot be set up.
extern const char* const kProgram;
bool Campaigns(const Bench& bench, CampaignList* out);

}  // namespace benchrobust

#endif
