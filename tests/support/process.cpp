// RunProgram: CreateProcessA with piped standard handles, read on worker threads so
// that a program that prints a lot never blocks on a full pipe.
#include <windows.h>

#include "support/process.h"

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
    // Both ends of each pipe were created inheritable. The ends kept here must not reach the
    // child: with a copy of inWrite it would hold its own input open and never see its end.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process = {};
    // CreateProcessA takes the command line as a non-const buffer, hence the copy.
    std::string line = commandLine;
    BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The child has its own copies of these ends now. If the write ends stayed open here, the
    // reads in DrainPipe would never end.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    CloseHandle(inRead);
    if (started) {
        DWORD written = 0;
        if (!input.empty())
            WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    }
    // Gives the child end of file on its standard input, also when there was no input to write.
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
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_TIMEOUT) {
        result.timedOut = true;
        // A program that is stopped here reports exit code 1, so timedOut tells it from one that
        // returned 1 itself. Termination is asynchronous, hence the second wait before the exit
        // code is read.
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    // The threads append to result, so they are waited for before their pipes are closed and
    // result is returned.
    for (HANDLE thread : threads) {
        if (thread) {
            WaitForSingleObject(thread, 10000);
            CloseHandle(thread);
        }
    }
    CloseHandle(outRead);
    CloseHandle(errRead);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

}  // namespace support
