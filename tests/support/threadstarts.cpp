// Counts the threads that reached their first Windows code (the loader's thread attach),
// and compares that with the threads the system lists for this process.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>

#include "threadstarts.h"

namespace {

volatile LONG started;
volatile LONG ended;

void NTAPI CountThread(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_THREAD_ATTACH)
        InterlockedIncrement(&started);
    else if (reason == DLL_THREAD_DETACH)
        InterlockedIncrement(&ended);
}

// -1 when the system's thread list cannot be read.
long ThreadsOfThisProcess()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    const DWORD self = GetCurrentProcessId();
    long count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self)
            ++count;
    }
    CloseHandle(snapshot);
    return count;
}

}  // namespace

// A TLS callback of the executable: the loader calls it in every new thread once the
// thread runs Windows code.
extern "C" __attribute__((section(".CRT$XLT"), used)) const PIMAGE_TLS_CALLBACK tambyCountThreadStarts = CountThread;

namespace support {

bool WaitForStartingThreads(unsigned long timeoutMs)
{
    const DWORD begin = GetTickCount();
    for (;;) {
        long listed = ThreadsOfThisProcess();
        if (listed < 0)
            return false;
        // The main thread never attaches: it is the one the process started with.
        if (listed <= 1 + started - ended)
            return true;
        if (GetTickCount() - begin >= timeoutMs) {
            fprintf(stderr, "a thread of this process was still starting at its end\n");
            return false;
        }
        Sleep(1);
    }
}

}  // namespace support
