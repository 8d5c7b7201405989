// Starting suspended, pinning, timing.
#include "timedprocess.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "tests/support/clock.h"
#include "tests/support/process.h"

namespace bench {

namespace {

const DWORD kPollMs = 2;
// Under Wine the platform does not know another process's CPU time (it answers with
// this one's): the Linux process behind it tells, in clock ticks of 1/100 s, through
// the Z: drive. Elsewhere the platform is asked.
const char kUnixProcesses[] = "Z:\\proc\\";
const double kTicksPerSecond = 100;

double FileTimeSeconds(const FILETIME& time)
{
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return value.QuadPart / 1e7;
}

std::string ReadSmallFile(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    char bytes[4096];
    DWORD read = 0;
    if (!ReadFile(file, bytes, sizeof bytes, &read, nullptr))
        read = 0;
    CloseHandle(file);
    return std::string(bytes, read);
}

// Fields of a Linux process's stat after its name, from its state on.
std::string StatFields(const std::string& pid)
{
    std::string stat = ReadSmallFile(std::string(kUnixProcesses) + pid + "\\stat");
    size_t name = stat.rfind(')');
    return name == std::string::npos ? std::string() : stat.substr(name + 1);
}

// User and kernel seconds of that Linux process so far, and when it started (in ticks
// since the machine's start); false once it is gone.
bool UnixTimes(const std::string& pid, double* seconds, unsigned long long* started)
{
    unsigned long long user = 0, kernel = 0;
    // State, 10 numbers, utime and stime, 6 numbers, starttime.
    if (sscanf(StatFields(pid).c_str(), " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %*d %*d %*d %*d %*d %*d %llu",
               &user, &kernel, started) != 3)
        return false;
    *seconds = (user + kernel) / kTicksPerSecond;
    return true;
}

// The Linux process whose arguments are those of commandLine (quotes dropped), the
// newest of them (an earlier one may not be gone yet), or "".
std::string FindUnixProcess(const std::string& commandLine)
{
    std::string wanted;
    for (char c : commandLine) {
        if (c != '"')
            wanted += c;
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(kUnixProcesses) + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return std::string();
    std::string match;
    unsigned long long newest = 0;
    do {
        if (!isdigit(static_cast<unsigned char>(found.cFileName[0])))
            continue;
        std::string arguments = ReadSmallFile(std::string(kUnixProcesses) + found.cFileName + "\\cmdline");
        while (!arguments.empty() && arguments.back() == '\0')
            arguments.pop_back();
        std::replace(arguments.begin(), arguments.end(), '\0', ' ');
        double seconds = 0;
        unsigned long long started = 0;
        if (arguments == wanted && UnixTimes(found.cFileName, &seconds, &started) && started >= newest) {
            match = found.cFileName;
            newest = started;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return match;
}

}  // namespace

ProcessTimes RunTimed(const std::string& commandLine, DWORD_PTR affinity, unsigned long timeoutMs)
{
    ProcessTimes times;
    PROCESS_INFORMATION process = {};
    double start = support::Seconds();
    if (!support::StartQuietly(commandLine, CREATE_SUSPENDED, &process))
        return times;
    bool pinned = !affinity || SetProcessAffinityMask(process.hProcess, affinity);
    std::string unixPid = FindUnixProcess(commandLine);
    ResumeThread(process.hThread);
    // The CPU time is asked at every poll while the process runs and the last answer
    // kept (short by at most one poll): the Linux process is gone once it ended.
    bool ended = false;
    for (;;) {
        FILETIME created, exited, kernel, user;
        double seconds = 0;
        unsigned long long startTicks = 0;
        if (!unixPid.empty() ? UnixTimes(unixPid, &seconds, &startTicks)
                             : GetProcessTimes(process.hProcess, &created, &exited, &kernel, &user) &&
                                   (seconds = FileTimeSeconds(kernel) + FileTimeSeconds(user)) > 0)
            times.cpu = std::max(times.cpu, seconds);
        if (ended || support::Seconds() - start > timeoutMs / 1000.0)
            break;
        ended = WaitForSingleObject(process.hProcess, kPollMs) == WAIT_OBJECT_0;
    }
    times.wall = support::Seconds() - start;
    if (!ended)
        TerminateProcess(process.hProcess, 1);
    GetExitCodeProcess(process.hProcess, &times.exitCode);
    times.ran = pinned && ended && times.exitCode == 0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return times;
}

DWORD_PTR TwoCores()
{
    DWORD_PTR mine = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &mine, &system))
        return 0;
    DWORD_PTR two = 0;
    int found = 0;
    for (DWORD_PTR bit = 1; bit && found < 2; bit <<= 1) {
        if (mine & bit) {
            two |= bit;
            ++found;
        }
    }
    return two;
}

}  // namespace bench
