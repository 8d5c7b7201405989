// The fault walk over one whole browse.
#include "robustness/browsecheck.h"
#include "robustness/calltrace.h"
#include "robustness/faultwalks.h"

namespace robust {

void BrowseFaultWalk(const support::TestClient& client, BrowseChecker& checker, const char* setting,
                     const std::string& settings, Report& report)
{
    if (!CallTrace::TraceCorvane(GetModuleHandleA("Corvane.dll"))) {
        report.Problem("Corvane's client calls cannot be traced");
        return;
    }
    for (DWORD n = 1;; ++n) {
        std::string name = std::string("browse ") + setting + "=" + std::to_string(n);
        report.Case(name);
        if (!SetFault(client, settings, setting, n)) {
            report.Problem("the walk does not end");
            break;
        }
        checker.ResetClientCounters();
        CallTrace::Clear();
        TAMBY_DIAGNOSTICS before = checker.Diagnostics();
        BrowseOutcome outcome = checker.Run(HostBuffers(), report, setting == kFailCall ? n : 0);
        report.Rename(name + FaultedCall(setting, n));
        TAMBY_DIAGNOSTICS counted = checker.Diagnostics();
        report.Faults(counted.faults - before.faults);
        // Done when the run made fewer calls (or allocations) than the fault's number.
        if ((setting == kFailCall ? counted.calls : counted.allocations) < n) {
            if (outcome.file.empty())
                report.Problem("the untouched browse chose no database");
            break;
        }
    }
    support::WriteClientSettings(client, settings);
}

}  // namespace robust
