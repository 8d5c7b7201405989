// The fault walk over one whole import.
#include "robustness/calltrace.h"
#include "robustness/faultwalks.h"
#include "robustness/importcheck.h"

namespace robust {

void ImportFaultWalk(const support::TestClient& client, ImportChecker& checker, const char* setting,
                     const std::string& settings, const std::string& file, const std::string& view,
                     Report& report)
{
    if (!CallTrace::TraceTessik(checker.Tessik())) {
        report.Problem("Tessik's client calls cannot be traced");
        return;
    }
    ImportArguments arguments;
    arguments.file = file.c_str();
    arguments.view = view.c_str();
    for (DWORD n = 1;; ++n) {
        std::string name = std::string("import ") + setting + "=" + std::to_string(n);
        report.Case(name);
        if (!SetFault(client, settings, setting, n)) {
            report.Problem("the walk does not end");
            break;
        }
        checker.Client().ResetCounters();
        CallTrace::Clear();
        ImportOutcome outcome = checker.Run(arguments, report, setting == kFailCall ? n : 0);
        report.Rename(name + FaultedCall(setting, n));
        report.Faults(outcome.faults);
        // Done when the run made fewer calls (or allocations) than the fault's number.
        TAMBY_DIAGNOSTICS counted;
        checker.Client().Read(&counted);
        if ((setting == kFailCall ? counted.calls : counted.allocations) < n) {
            if (outcome.make != 0 || outcome.get != 0)
                report.Problem("the untouched import gave " + std::to_string(outcome.make) + "/" +
                               std::to_string(outcome.get));
            break;
        }
    }
    support::WriteClientSettings(client, settings);
}

}  // namespace robust
