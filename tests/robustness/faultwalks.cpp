// What the walks share. The setting is read when the run time starts, and the library
// counts calls and allocations from its last counter reset, which comes right before
// each run.
#include "faultwalks.h"

#include "calltrace.h"

namespace robust {

// Runs a subject again and again while the client library's settings file makes its nth call or
// allocation fail, with n rising by one each run. The fault is written and the call trace cleared
// before a run; the run's own counters then tell whether the fault was reached. Settings are
// compared by address, so kFailCall itself must be passed, not an equal string.
const char kFailCall[] = "FailCall";
const char kFailAlloc[] = "FailAlloc";
const DWORD kMostFaults = 3000;

std::string FaultedCall(const char* setting, DWORD n)
{
    const std::vector<std::string>& calls = CallTrace::Calls();
    if (setting != kFailCall)
        return std::string();
    return calls.size() >= n ? " (" + calls[n - 1] + ")" : " (beyond the run)";
}

bool SetFault(const support::TestClient& client, const std::string& settings, const char* setting, DWORD n)
{
    // The fault line is appended directly, so settings must be empty or end with a line break.
    return n < kMostFaults &&
           support::WriteClientSettings(client, settings + setting + "=" + std::to_string(n) + "\r\n");
}

void FaultWalk(const support::TestClient& client, const char* setting, const std::string& settings,
               const WalkSubject& subject, Report& report)
{
    if (!subject.traced) {
        report.Problem(std::string("the client calls of the ") + subject.name + " cannot be traced");
        return;
    }
    CallTrace::Record(true);
    for (DWORD n = 1;; ++n) {
        std::string name = std::string(subject.name) + " " + setting + "=" + std::to_string(n);
        report.Case(name);
        if (!SetFault(client, settings, setting, n)) {
            report.Problem("the walk does not end");
            break;
        }
        CallTrace::Clear();
        WalkRun run = subject.run(setting == kFailCall ? n : 0);
        report.Rename(name + FaultedCall(setting, n));
        report.Faults(run.faults);
        // If runs make 120 calls, the walk stops at n = 121, the first fault out of reach.
        if ((setting == kFailCall ? run.counted.calls : run.counted.allocations) < n) {
            if (!run.untouchedProblem.empty())
                report.Problem(run.untouchedProblem);
            break;
        }
    }
    CallTrace::Record(false);
    CallTrace::Clear();
    // Takes the fault line out again for whatever uses the client next.
    support::WriteClientSettings(client, settings);
}

}  // namespace robust
