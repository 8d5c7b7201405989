// The fault walk over one whole import.
#include "calltrace.h"
#include "faultwalks.h"
#include "importcheck.h"

namespace robust {

// Hands the fault walk one whole checked import as its subject: the walk chooses which call fails,
// and the lambda runs the import with that number and returns its counters.
void ImportFaultWalk(const support::TestClient& client, ImportChecker& checker, const char* setting,
                     const std::string& settings, const std::string& file, const std::string& view, Report& report)
{
    ImportArguments arguments;
    arguments.file = file.c_str();
    arguments.view = view.c_str();
    WalkSubject import = {"import", CallTrace::TraceTessik(checker.Tessik()), [&](DWORD failCall) {
                              // Cleared first, so that the counters read after the run cover this
                              // import alone.
                              checker.Client().ResetCounters();
                              ImportOutcome outcome = checker.Run(arguments, report, failCall);
                              WalkRun run;
                              run.faults = outcome.faults;
                              checker.Client().Read(&run.counted);
                              // Filled in for a run with an injected fault too, where a result
                              // other than 0/0 is to be expected; this lambda does not tell the
                              // two apart.
                              if (outcome.make != 0 || outcome.get != 0)
                                  run.untouchedProblem = "the untouched import gave " + std::to_string(outcome.make) +
                                                         "/" + std::to_string(outcome.get);
                              return run;
                          }};
    FaultWalk(client, setting, settings, import, report);
}

}  // namespace robust
