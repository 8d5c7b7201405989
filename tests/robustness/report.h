// What a robustness run found: cases run, faults injected, leaks and other problems,
// each problem with the case that showed it. Kept free of the test framework, so that
// the tests and the long benchmark run the same campaigns.
#ifndef TESTS_ROBUSTNESS_REPORT_H
#define TESTS_ROBUSTNESS_REPORT_H

#include <map>
#include <string>
#include <vector>

namespace robust {

struct Figures {
    unsigned long cases = 0;
    unsigned long faults = 0;   // injected faults that fired
    unsigned long leaks = 0;    // cases that left something held
    unsigned long refused = 0;  // cases in which the client library refused a call as misuse
};

// The figures of this process, summed over every report.
const Figures& ProcessFigures();

class Report {
public:
    // A report that does not count (a warm-up run) adds nothing to the process figures.
    explicit Report(bool countedInFigures = true) : counted(countedInFigures) {}

    // Starts a case: its name is what a crash report prints.
    void Case(const std::string& name);
    // Names the running case anew, once it is known what the case changed.
    void Rename(const std::string& name);
    void Faults(unsigned long fired);
    // A result outside the documented ones, a bad cell, an overrun: the case failed.
    void Problem(const std::string& what);
    // Something held after the case: counted as a leak and as a problem.
    void Leak(const std::string& what);
    // A call the client library refused as misuse, beyond what an injected fault
    // explains: counted as a refusal and as a problem.
    void Refused(const std::string& what);

    // Counts an outcome ("make 5", "read 0"): a campaign whose cases all end alike has
    // not reached the checks it is for.
    void Outcome(const std::string& what) { ++outcomes[what]; }
    const std::map<std::string, unsigned long>& Outcomes() const { return outcomes; }
    std::string OutcomesText() const;

    // Ends the last case (its heaps are checked as every case's are).
    void Finish();
    bool Clean() const { return problems.empty(); }
    const Figures& Counts() const { return counts; }
    // The first problems, one per line, for a test failure message.
    std::string Summary(size_t most = 20) const;

private:
    bool counted;
    std::vector<std::string> cases;  // names of the cases that had problems, and of the running one
    Figures counts;
    std::map<std::string, unsigned long> outcomes;
    std::vector<std::pair<size_t, std::string>> problems;  // case (index into cases), what
};

// The case running now, printed with the exception when the process crashes.
void InstallCrashReport();

// Appends this process's figures to the figures folder beside the executable, where
// the suite's summary line is made from them (figures.sh).
void SaveFigures();
std::string FiguresLine(const Figures& figures);

}  // namespace robust

#endif
