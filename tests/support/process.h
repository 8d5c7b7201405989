// Runs a program from a test and collects what it printed.
#ifndef TESTS_SUPPORT_PROCESS_H
#define TESTS_SUPPORT_PROCESS_H

#include <windows.h>

#include <string>

namespace support {

struct ProgramResult {
    bool started = false;
    bool timedOut = false;
    unsigned long exitCode = 0;
    std::string out;  // standard output, raw bytes
    std::string err;  // standard error, raw bytes
};

// commandLine as CreateProcessA takes it (quote arguments yourself; see Quote).
ProgramResult RunProgram(const std::string& commandLine, unsigned long timeoutMs = 60000,
                         const std::string& input = std::string());
// The same with every standard handle on NUL: for timings, where reading the output
// through pipes would be timed too. out and err stay empty.
ProgramResult RunProgramQuietly(const std::string& commandLine, unsigned long timeoutMs = 60000);
// Starts commandLine with every standard handle on NUL and these creation flags
// (CREATE_SUSPENDED, say); the caller waits for it and closes its handles.
bool StartQuietly(const std::string& commandLine, unsigned long creationFlags, PROCESS_INFORMATION* process);
std::string Quote(const std::string& argument);

}  // namespace support

#endif
