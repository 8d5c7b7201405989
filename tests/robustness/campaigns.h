// The seeded campaigns of the suite. Each runs a number of cases from one seed (case
// i of seed s is the same whatever else runs) and reports into a Report; the tests run
// them with fixed seeds and small counts, bench_robustness with any.
#ifndef TESTS_ROBUSTNESS_CAMPAIGNS_H
#define TESTS_ROBUSTNESS_CAMPAIGNS_H

#include <windows.h>

#include <cstdint>
#include <string>

#include "report.h"
#include "tests/support/client.h"

namespace robust {

class BrowseChecker;
class ImportChecker;

struct Campaign {
    uint32_t seed = 1;
    uint32_t cases = 100;
};

// ---- Tessik and its client library (a client read through TAMBY_INI) ------------------
// Bytes of a whole database file flipped, overwritten, cut or extended (and its size
// field made to agree, so that reading goes on past the header).
void DatabaseFileCampaign(const support::TestClient& client, ImportChecker& checker, const Campaign& run,
                          Report& report);
// The stored "$ViewFormat" item of the view: version, flags, column count, column
// sizes and flags, formulas, titles.
void DesignFileCampaign(const support::TestClient& client, ImportChecker& checker, const Campaign& run,
                        Report& report);
// The stored entries of the view's index: indent levels, table lengths, value counts
// and lengths, value types, text-list counts and item lengths.
void EntryFileCampaign(const support::TestClient& client, ImportChecker& checker, const Campaign& run,
                       Report& report);
// What the library hands Tessik, changed after the library's checks: entry buffers,
// entry counts, the design value and its length.
void HandOutCampaign(const support::TestClient& client, ImportChecker& checker, const Campaign& run,
                     Report& report);

// ---- Corvane's workspace reader (a registered client) ----------------------------------
// Workspace objects of versions 7, 8 and 9, small and with 23 pages and 25 databases:
// header counts, page and database entries, texts without terminators, page indexes
// of 20 and more; cut and extended.
void WorkspaceCampaign(const support::TestClient& client, HMODULE clientLibrary, const Campaign& run,
                       Report& report);
// The same objects shown in the browse dialog and chosen with OK (see BrowseChecker).
void WorkspaceBrowseCampaign(const support::TestClient& client, BrowseChecker& checker, const Campaign& run,
                             Report& report);
// Case i of a workspace campaign: the mutated object and the case's name.
std::string MutatedWorkspace(const Campaign& run, uint32_t i, std::string* name);

}  // namespace robust

#endif
