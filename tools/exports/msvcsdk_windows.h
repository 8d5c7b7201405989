// Stands in for the platform SDK's windows.h (copied under that name beside the
// compilation) with the few Win32 declarations that Corvane's public headers and the
// binding program of tests/corvane/msvc use, for clang with an MSVC target where the SDK
// is not installed. Same types, sizes and calling conventions as the SDK's.
#ifndef CORVANE_MSVCSDK_WINDOWS_H
#define CORVANE_MSVCSDK_WINDOWS_H

#define WINAPI __stdcall
typedef void* HANDLE;
typedef void* HMODULE;
typedef unsigned long DWORD;
typedef int BOOL;

typedef struct _RTL_CRITICAL_SECTION {
    void* DebugInfo;
    long LockCount;
    long RecursionCount;
    HANDLE OwningThread;
    HANDLE LockSemaphore;
    unsigned long SpinCount;
} CRITICAL_SECTION;

#define STD_OUTPUT_HANDLE ((DWORD)-11)

extern "C" {
__declspec(dllimport) HANDLE WINAPI GetStdHandle(DWORD which);
__declspec(dllimport) BOOL WINAPI WriteFile(HANDLE file, const void* bytes, DWORD count, DWORD* written,
                                            void* overlapped);
__declspec(dllimport) HMODULE WINAPI GetModuleHandleA(const char* name);
__declspec(dllimport) void WINAPI ExitProcess(unsigned int code);
}

#endif
