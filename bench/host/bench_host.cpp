// Times what sheethost adds to an import: whole sheethost processes that import the
// 65,535 x 16 mixed view and print its table, write it with --csv and with --xlsx,
// against the import alone (Tessik's three exports, timed in a fresh process of its own,
// this program run as "bench_host import-alone FILE", whose heap starts as empty as
// sheethost's) and the start of a process that does nothing (sheethost help). A
// process's figure is (its wall clock - the empty process's) / the import alone, on
// every core and pinned to two, where sheethost's threads share the cores with the
// import's freeing; and its process CPU time against the import process's. The client
// trusts the caller's pointers, so that its checks do not count on either side.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/common/benchclient.h"
#include "bench/common/clientmode.h"
#include "bench/common/figure.h"
#include "bench/common/mixedview.h"
#include "bench/common/timedimport.h"
#include "bench/host/timedprocess.h"
#include "tests/support/client.h"
#include "tests/support/process.h"
#include "tests/support/scratch.h"

namespace {

const int kRuns = 5;
const double kTwoCoreGoal = 1.3;
const unsigned long kTimeoutMs = 120000;

struct Program {
    Program(const char* programName, const std::string& line) : name(programName), commandLine(line) {}
    const char* name;  // as the figures name it
    std::string commandLine;
    std::vector<double> wall, cpu;
    std::vector<double> ratios, cpuRatios;  // against the import alone
};

// Every program once per run, in turn, on the cores of affinity (0: all); false when one
// failed.
bool Measure(DWORD_PTR affinity, const std::string& aloneFile, Program* alone, std::vector<Program>* programs)
{
    for (int run = 0; run < kRuns; ++run) {
        std::vector<Program*> inTurn = {alone};
        for (Program& program : *programs)
            inTurn.push_back(&program);
        double importSeconds = 0;
        for (Program* program : inTurn) {
            bench::ProcessTimes times = bench::RunTimed(program->commandLine, affinity, kTimeoutMs);
            if (!times.ran) {
                printf("  %s: failed (exit code %lu)\n", program->name, times.exitCode);
                return false;
            }
            if (program == alone &&
                (sscanf(support::ReadBytes(aloneFile).c_str(), "%lf", &importSeconds) != 1 || importSeconds <= 0))
                return false;
            program->wall.push_back(program == alone ? importSeconds : times.wall);
            program->cpu.push_back(times.cpu);
        }
        const Program& empty = programs->front();
        for (Program& program : *programs) {
            program.ratios.push_back((program.wall.back() - empty.wall.back()) / importSeconds);
            if (alone->cpu.back() > 0)
                program.cpuRatios.push_back(program.cpu.back() / alone->cpu.back());
        }
    }
    return true;
}

void Report(const char* cores, const Program& alone, const std::vector<Program>& programs)
{
    printf("  %s: import alone %s s (CPU %s s), empty process %s s\n", cores, bench::MinMedian(alone.wall).c_str(),
           bench::MinMedian(alone.cpu).c_str(), bench::MinMedian(programs.front().wall).c_str());
    for (size_t i = 1; i < programs.size(); ++i) {
        const Program& program = programs[i];
        printf("    %s: %s s = empty process + (%s) x import alone; CPU (%s) x the import's\n", program.name,
               bench::MinMedian(program.wall).c_str(), bench::MinMedian(program.ratios).c_str(),
               bench::MinMedian(program.cpuRatios).c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "import-alone") {
        bench::ImportTimes times;
        DWORD columns = 0, rows = 0;
        if (bench::Import("mixed.tdb", &times, &columns, &rows) != 0)
            return 1;
        return support::WriteBytes(argv[2], std::to_string(times.Total()) + "\n") ? 0 : 1;
    }
    bench::RegisteredClient installed;
    if (!installed.Install("bench-host"))
        return 1;
    const support::TestClient& client = installed.client;
    if (!bench::WriteTrustingSettings(client) ||
        !bench::WriteMixedView(client.dataDir + "\\mixed.tdb", bench::kMixedColumns))
        return 1;
    bench::UseClientMode(client, bench::ClientMode::kTrusting);

    const std::string sheethost = support::Quote(support::ExeDir() + "\\sheethost.exe");
    const std::string import = sheethost + " import --file mixed.tdb --view " + bench::kViewName;
    const std::string aloneFile = client.dir + "\\alone.txt";
    const DWORD_PTR twoCores = bench::TwoCores();
    printf("host: sheethost on the %lu x %d mixed view against the import alone, %d runs, %s\n",
           bench::kMixedEntries, bench::kMixedColumns, kRuns, bench::ModeName(bench::ClientMode::kTrusting));
    bench::Goals goals;
    bool ran = true;
    for (DWORD_PTR affinity : {static_cast<DWORD_PTR>(0), twoCores}) {
        Program alone = {"import alone",
                         support::Quote(support::ExePath()) + " import-alone " + support::Quote(aloneFile)};
        std::vector<Program> programs = {
            {"empty process (sheethost help)", sheethost + " help"},
            {"table", import},
            {"csv", import + " --csv " + support::Quote(client.dir + "\\out.csv")},
            {"workbook", import + " --xlsx " + support::Quote(client.dir + "\\out.xlsx")},
        };
        if (!Measure(affinity, aloneFile, &alone, &programs)) {
            ran = false;
            break;
        }
        Report(affinity ? "2 cores" : "every core", alone, programs);
        if (!affinity)
            continue;
        for (size_t i = 1; i < programs.size(); ++i) {
            std::string name = std::string("sheethost ") + programs[i].name + " / import, 2 cores";
            goals.Figure(name, programs[i].ratios, kTwoCoreGoal);
        }
    }
    if (ran)
        goals.Print();
    return ran ? 0 : 1;
}
