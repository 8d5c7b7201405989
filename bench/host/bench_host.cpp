// Times what sheethost adds to an import: the import alone (Tessik's three exports)
// against whole sheethost processes that import the same 65,535 x 16 view and print its
// table, with --csv and with --xlsx, and against the start of a process that does
// nothing (sheethost help). Each whole process should take at most 1.2 times the import
// alone plus that start. The import alone is timed in a fresh process of its own (this
// program, run as "bench_host import-alone"), whose heap starts as empty as sheethost's;
// an import repeated in one process finds its memory already there and is faster, and
// that time is shown too.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/common/benchclient.h"
#include "bench/common/mixedview.h"
#include "bench/common/timedimport.h"
#include "tests/support/client.h"
#include "tests/support/clock.h"
#include "tests/support/process.h"
#include "tests/support/scratch.h"

namespace {

const int kRuns = 5;
const double kTargetRatio = 1.2;

// Runs sheethost with its output to NUL; the exit code, or -1 when it cannot start.
long RunSheethost(const std::string& arguments, double* seconds)
{
    std::string line = support::Quote(support::ExeDir() + "\\sheethost.exe") + " " + arguments;
    double start = support::Seconds();
    support::ProgramResult run = support::RunProgramQuietly(line, 120000);
    *seconds = support::Seconds() - start;
    if (!run.started || run.timedOut)
        return -1;
    return static_cast<long>(run.exitCode);
}

// The import alone in a fresh process; its seconds, or -1 when it failed.
double ImportInFreshProcess()
{
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    support::ProgramResult child =
        support::RunProgram(support::Quote(std::string(self, length)) + " import-alone", 120000);
    double seconds = -1;
    if (child.exitCode != 0 || sscanf(child.out.c_str(), "%lf", &seconds) != 1)
        return -1;
    return seconds;
}

struct Run {
    const char* name;
    std::string arguments;
    double best = 0;
    long exitCode = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "import-alone") {
        bench::ImportTimes times;
        DWORD columns = 0, rows = 0;
        if (bench::Import("mixed.tdb", &times, &columns, &rows) != 0)
            return 1;
        printf("%.6f\n", times.Total());
        return 0;
    }
    bench::RegisteredClient installed;
    if (!installed.Install("bench-host"))
        return 1;
    const support::TestClient& client = installed.client;
    if (!bench::WriteMixedView(client.dataDir + "\\mixed.tdb", bench::kMixedColumns))
        return 1;

    const std::string import = "import --file mixed.tdb --view " + std::string(bench::kViewName);
    const std::string csv = client.dir + "\\out.csv";
    const std::string xlsx = client.dir + "\\out.xlsx";
    Run runs[] = {
        {"empty process (sheethost help)", "help"},
        {"sheethost import (table only)", import},
        {"sheethost import --csv", import + " --csv \"" + csv + "\""},
        {"sheethost import --xlsx", import + " --xlsx \"" + xlsx + "\""},
    };
    // Best of a few runs of each: the machine is shared, and a slow run says nothing.
    bench::ImportTimes warm;
    double alone = 0;
    DWORD columns = 0, rows = 0;
    int result = 0;
    for (int run = 0; run < kRuns; ++run) {
        bench::ImportTimes times;
        int runResult = bench::Import("mixed.tdb", &times, &columns, &rows);
        double fresh = ImportInFreshProcess();
        if (fresh < 0)
            runResult = -1;
        if (run == 0 || runResult != 0)
            result = runResult;
        if (run == 0 || times.Total() < warm.Total())
            warm = times;
        if (run == 0 || fresh < alone)
            alone = fresh;
        for (Run& r : runs) {
            double seconds = 0;
            long exitCode = RunSheethost(r.arguments, &seconds);
            if (run == 0 || exitCode != 0)
                r.exitCode = exitCode;
            if (run == 0 || seconds < r.best)
                r.best = seconds;
        }
    }

    printf("host: %lu x %lu range (%lu entries x %d columns), best of %d runs\n", columns, rows,
           bench::kMixedEntries, bench::kMixedColumns, kRuns);
    printf("  import alone (MakeRangeFromView + GetViewEntry + TermTessik): result %d, %.3f s in a fresh process"
           " (%.3f s repeated in one)\n", result, alone, warm.Total());
    const double start = runs[0].best;
    bool within = result == 0;
    for (const Run& r : runs) {
        printf("  %-32s %.3f s", r.name, r.best);
        if (r.exitCode != 0) {
            printf("  failed: exit code %ld\n", r.exitCode);
            within = false;
            continue;
        }
        if (&r == &runs[0] || alone <= 0) {
            printf("\n");
            continue;
        }
        double ratio = (r.best - start) / alone;
        printf("  = empty process + %.2f x import alone (target: at most %.1f)\n", ratio, kTargetRatio);
        if (ratio > kTargetRatio)
            within = false;
    }
    printf("  %s\n", within ? "within the target" : "NOT within the target");

    return 0;
}
