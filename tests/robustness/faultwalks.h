// Injected faults, call by call: the client library's fault setting makes the 1st,
// 2nd, ... Nth client call (then allocation) of one whole import, or of one whole
// browse, fail in turn, until a run completes untouched. Every run must end with a
// documented result and hold nothing but what a refused release kept.
#ifndef TESTS_ROBUSTNESS_FAULTWALKS_H
#define TESTS_ROBUSTNESS_FAULTWALKS_H

#include <windows.h>

#include <functional>
#include <string>

#include "corvane/client/tambyapi.h"
#include "report.h"
#include "tambylib/tambydiag.h"
#include "tests/support/client.h"

namespace robust {

class ImportChecker;
class BrowseChecker;

// The fault settings of tamby.ini: FailCall or FailAlloc.
extern const char kFailCall[];
extern const char kFailAlloc[];

// Writes tamby.ini with settings and the fault at n; false when n is beyond any run
// (the walk never completes untouched) or the file cannot be written.
bool SetFault(const support::TestClient& client, const std::string& settings, const char* setting, DWORD n);
// " (name)" of the call that a FailCall fault at n hit, by the call trace.
std::string FaultedCall(const char* setting, DWORD n);

// One run of what a walk faults, with a FailCall fault at failCall (0 for FailAlloc).
struct WalkRun {
    DWORD faults = 0;                // injected faults that fired
    TAMBY_DIAGNOSTICS counted = {};  // the client's counters after the run
    std::string untouchedProblem;    // how the run failed if no fault hit it, else empty
};

// What a walk faults: "import" or "browse", whether its client calls could be traced,
// and one run after the client's counters and the call trace were cleared.
struct WalkSubject {
    const char* name;
    bool traced;
    std::function<WalkRun(DWORD failCall)> run;
};

// The walk itself: the fault at 1, 2, ... until a run makes fewer calls (or
// allocations) than the fault's number and so completes untouched.
void FaultWalk(const support::TestClient& client, const char* setting, const std::string& settings,
               const WalkSubject& subject, Report& report);

// An import of file (in the client's data folder) and view. settings: other lines of
// tamby.ini's [Tamby] section for every run.
void ImportFaultWalk(const support::TestClient& client, ImportChecker& checker, const char* setting,
                     const std::string& settings, const std::string& file, const std::string& view, Report& report);
// A browse over the client's installed workspace.
void BrowseFaultWalk(const support::TestClient& client, BrowseChecker& checker, const char* setting,
                     const std::string& settings, Report& report);

}  // namespace robust

#endif
