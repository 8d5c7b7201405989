// A program run for its times: wall clock and the CPU time of its process (user and
// kernel, all its threads), on every core or on a set of them.
#ifndef BENCH_HOST_TIMEDPROCESS_H
#define BENCH_HOST_TIMEDPROCESS_H

#include <windows.h>

#include <string>

namespace bench {

struct ProcessTimes {
    bool ran = false;  // started, ended in time and exited with 0
    unsigned long exitCode = 0;
    double wall = 0;
    double cpu = 0;
};

// Runs commandLine with every standard handle on NUL; affinity 0 leaves the process on
// the cores this one may use, anything else pins it (and its threads) to those cores
// before it starts.
ProcessTimes RunTimed(const std::string& commandLine, DWORD_PTR affinity, unsigned long timeoutMs);

// The mask of the first two cores this process may use (all of them when it has fewer).
DWORD_PTR TwoCores();

}  // namespace bench

#endif
