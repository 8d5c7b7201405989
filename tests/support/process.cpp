// RunProgram: CreateProcessA with piped standard handles, read on worker threads so
// that a program that prints a lot never blocks on a full pipe; and the same run with
// its standard handles on NUL, for timings.
#include <windows.h>

#include "process.h"

namespace support {

namespace {

// Starts a child process with its three standard handles on pipes and gathers its output, exit
// code and timeout in a ProgramResult. RunProgram keeps one end of each pipe and the child gets
// the other. One thread per output pipe runs DrainPipe, whose Drain tells it what to read and
// which string of the result to append to.
struct Drain {
    HANDLE pipe;
    std::string* sink;
};

DWORD WINAPI DrainPipe(void* parameter)
{
    Drain* drain = static_cast<Drain*>(parameter);
    char chunk[4096];
    DWORD got = 0;
    // ReadFile fails once the pipe is empty and its last write handle is closed, which is how the
    // thread learns that the output is complete.
    while (ReadFile(drain->pipe, chunk, sizeof chunk, &got, nullptr) && got > 0)
        drain->sink->append(chunk, got);
    return 0;
}

// Starts commandLine with the given standard handles, inherited.
bool Start(const std::string& commandLine, HANDLE in, HANDLE out, HANDLE err, PROCESS_INFORMATION* process,
           DWORD creationFlags = 0)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    std::string line = commandLine;
    return CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, creationFlags, nullptr, nullptr, &startup,
                          process) != 0;
}

// Waits for the started program, ending it after timeoutMs; fills result's exit code.
void Finish(const PROCESS_INFORMATION& process, unsigned long timeoutMs, ProgramResult* result)
{
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_TIMEOUT) {
        result->timedOut = true;
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &result->exitCode);
}

void Close(const PROCESS_INFORMATION& process)
{
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace

std::string Quote(const std::string& argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        // A quote inside the argument gets a backslash, so that it does not end the argument: a"b
        // becomes "a\"b".
        if (c == '"')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

ProgramResult RunProgram(const std::string& commandLine, unsigned long timeoutMs, const std::string& input)
{
    ProgramResult result;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite, inRead, inWrite;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0))
        return result;
    if (!CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return result;
    }
    if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        CloseHandle(errRead);
        CloseHandle(errWrite);
        return result;
    }
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);

    PROCESS_INFORMATION process = {};
    bool started = Start(commandLine, inRead, outWrite, errWrite, &process);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    CloseHandle(inRead);
    if (started) {
        DWORD written = 0;
        if (!input.empty())
            WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    }
    CloseHandle(inWrite);
    if (!started) {
        CloseHandle(outRead);
        CloseHandle(errRead);
        return result;
    }
    result.started = true;

    Drain outDrain = {outRead, &result.out};
    Drain errDrain = {errRead, &result.err};
    HANDLE threads[2] = {CreateThread(nullptr, 0, DrainPipe, &outDrain, 0, nullptr),
                         CreateThread(nullptr, 0, DrainPipe, &errDrain, 0, nullptr)};
    Finish(process, timeoutMs, &result);
    for (HANDLE thread : threads) {
        if (thread) {
            WaitForSingleObject(thread, 10000);
            CloseHandle(thread);
        }
    }
    CloseHandle(outRead);
    CloseHandle(errRead);
    Close(process);
    return result;
}

bool StartQuietly(const std::string& commandLine, unsigned long creationFlags, PROCESS_INFORMATION* process)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    if (nul == INVALID_HANDLE_VALUE)
        return false;
    bool started = Start(commandLine, nul, nul, nul, process, creationFlags);
    CloseHandle(nul);
    return started;
}

ProgramResult RunProgramQuietly(const std::string& commandLine, unsigned long timeoutMs)
{
    ProgramResult result;
    PROCESS_INFORMATION process = {};
    result.started = StartQuietly(commandLine, 0, &process);
    if (!result.started)
        return result;
    Finish(process, timeoutMs, &result);
    Close(process);
    return result;
}

}  // namespace support
