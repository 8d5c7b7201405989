// Report bookkeeping, the crash report and the figures file.
#include "report.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "tests/support/scratch.h"
#include "watch.h"

namespace robust {

namespace {

Figures processFigures;
// A fixed buffer: the crash handler must not allocate.
char crashCase[512];

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* exception)
{
    fprintf(stderr, "robustness: crash (exception 0x%08lx at %p) in case: %s\n",
            exception->ExceptionRecord->ExceptionCode, exception->ExceptionRecord->ExceptionAddress, crashCase);
    fflush(stderr);
    // Ends the process with the exception's code; Wine's debugger, which handling
    // on would start, can wait without end where no one attaches to it.
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

const Figures& ProcessFigures() { return processFigures; }

void Report::Case(const std::string& name)
{
    // The case before this one ends here: every heap must still be whole.
    if (!cases.empty() && !HeapsIntact())
        Problem("a heap is damaged");
    // Only cases with problems keep their names.
    if (cases.empty() || (!problems.empty() && problems.back().first == cases.size() - 1))
        cases.push_back(name);
    else
        cases.back() = name;
    lstrcpynA(crashCase, name.c_str(), sizeof crashCase);
    // A crash inside a library of its own run time (a terminate) passes no handler of
    // ours: ROBUSTNESS_TRACE names every case as it starts.
    static const bool trace = getenv("ROBUSTNESS_TRACE") != nullptr;
    if (trace)
        fprintf(stderr, "case: %s\n", name.c_str());
    ++counts.cases;
    processFigures.cases += counted ? 1 : 0;
}

void Report::Rename(const std::string& name)
{
    if (cases.empty())
        cases.push_back(name);
    cases.back() = name;
    lstrcpynA(crashCase, name.c_str(), sizeof crashCase);
}

void Report::Finish()
{
    if (!cases.empty() && !HeapsIntact())
        Problem("a heap is damaged");
}

void Report::Faults(unsigned long fired)
{
    counts.faults += fired;
    processFigures.faults += counted ? fired : 0;
}

void Report::Problem(const std::string& what)
{
    if (cases.empty())
        cases.push_back("(no case)");
    problems.push_back({cases.size() - 1, what});
}

void Report::Leak(const std::string& what)
{
    ++counts.leaks;
    processFigures.leaks += counted ? 1 : 0;
    Problem("leak: " + what);
}

void Report::Refused(const std::string& what)
{
    ++counts.refused;
    processFigures.refused += counted ? 1 : 0;
    Problem("refused as misuse: " + what);
}

std::string Report::Summary(size_t most) const
{
    std::string text;
    for (size_t i = 0; i < problems.size() && i < most; ++i)
        text += cases[problems[i].first] + ": " + problems[i].second + "\n";
    if (problems.size() > most)
        text += "... and " + std::to_string(problems.size() - most) + " more\n";
    return text;
}

std::string Report::OutcomesText() const
{
    std::string text;
    for (const auto& outcome : outcomes)
        text += (text.empty() ? "" : ", ") + outcome.first + ": " + std::to_string(outcome.second);
    return text;
}

void ReportTermination()
{
    fprintf(stderr, "robustness: crash (terminate) in case: %s\n", crashCase);
    fflush(stderr);
    abort();
}

void InstallCrashReport()
{
    SetUnhandledExceptionFilter(ReportCrash);
    std::set_terminate(ReportTermination);
}

std::string FiguresLine(const Figures& f)
{
    return "robustness: " + std::to_string(f.cases) + " cases, " + std::to_string(f.faults) + " faults injected, " +
           std::to_string(f.leaks) + " leaks, " + std::to_string(f.refused) + " refused calls";
}

void SaveFigures()
{
    if (processFigures.cases == 0)
        return;
    std::string folder = support::ExeDir() + "\\robustness-figures";
    CreateDirectoryA(folder.c_str(), nullptr);
    // Test processes of other prefixes may have this process's id: the performance
    // counter (100 ns under Wine) tells them apart.
    LARGE_INTEGER now = {};
    QueryPerformanceCounter(&now);
    char name[64];
    snprintf(name, sizeof name, "\\%lu-%llu.txt", GetCurrentProcessId(),
             static_cast<unsigned long long>(now.QuadPart));
    char line[96];
    snprintf(line, sizeof line, "%lu %lu %lu %lu\n", processFigures.cases, processFigures.faults, processFigures.leaks,
             processFigures.refused);
    support::WriteBytes(folder + name, line);
}

}  // namespace robust
