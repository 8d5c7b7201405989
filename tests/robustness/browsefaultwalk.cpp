// The fault walk over one whole browse.
#include "browsecheck.h"
#include "calltrace.h"
#include "faultwalks.h"

namespace robust {

void BrowseFaultWalk(const support::TestClient& client, BrowseChecker& checker, const char* setting,
                     const std::string& settings, Report& report)
{
    // The module handle is found because BrowseChecker::Start has already loaded Corvane; the walk
    // therefore needs a started checker.
    WalkSubject browse = {"browse", CallTrace::TraceCorvane(GetModuleHandleA("Corvane.dll")), [&](DWORD failCall) {
                              checker.ResetClientCounters();
                              // Read after the reset and before the browse, so that the
                              // subtraction below gives the faults that fired in this run alone.
                              TAMBY_DIAGNOSTICS before = checker.Diagnostics();
                              BrowseOutcome outcome = checker.Run(HostBuffers(), report, failCall);
                              WalkRun run;
                              run.counted = checker.Diagnostics();
                              run.faults = run.counted.faults - before.faults;
                              // A faulted browse may well end without a file. The text is meant
                              // for the run without a fault, where an empty file means the walk
                              // would not cover a whole browse.
                              if (outcome.file.empty())
                                  run.untouchedProblem = "the untouched browse chose no database";
                              return run;
                          }};
    FaultWalk(client, setting, settings, browse, report);
}

}  // namespace robust
