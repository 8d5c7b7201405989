// GDI objects through GetGuiResources or Wine's GDI handle table (reached through the
// process's PEB); windows through the window enumeration.
#include <windows.h>
#include <winternl.h>

#include "guiobjects.h"

namespace {

const DWORD kPebGdiTable = 0x94;  // PEB.GdiSharedHandleTable of a 32-bit process
const int kGdiTableEntries = 16384;
const int kCalibrationBitmaps = 8;

#pragma pack(push, 1)
struct GdiEntry {  // Wine's GDI_HANDLE_ENTRY
    unsigned long long object;
    ULONG owner;
    USHORT unique;
    UCHAR type;
    UCHAR flags;
    unsigned long long user;
};
#pragma pack(pop)

// This process's PEB, through ntdll (the inline TEB read draws a compiler warning).
const BYTE* ProcessPeb()
{
    typedef LONG(WINAPI * QueryProc)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<QueryProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic = {};
    if (!query || query(GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0)
        return nullptr;
    return reinterpret_cast<const BYTE*>(basic.PebBaseAddress);
}

long CountGdiTable()
{
    const BYTE* peb = ProcessPeb();
    if (!peb)
        return -1;
    const GdiEntry* table = *reinterpret_cast<GdiEntry* const*>(peb + kPebGdiTable);
    if (!table)
        return -1;
    long used = 0;
    for (int i = 0; i < kGdiTableEntries; ++i)
        used += table[i].type != 0;
    return used;
}

bool GdiTableWorks()
{
    long before = CountGdiTable();
    HBITMAP bitmaps[kCalibrationBitmaps];
    for (HBITMAP& bitmap : bitmaps)
        bitmap = CreateBitmap(4, 4, 1, 1, nullptr);
    long during = CountGdiTable();
    for (HBITMAP bitmap : bitmaps)
        DeleteObject(bitmap);
    long after = CountGdiTable();
    return before >= 0 && during == before + kCalibrationBitmaps && after == before;
}

BOOL CALLBACK CountChild(HWND, LPARAM count)
{
    ++*reinterpret_cast<long*>(count);
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM count)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) {
        ++*reinterpret_cast<long*>(count);
        EnumChildWindows(window, CountChild, count);
    }
    return TRUE;
}

long EnumerateWindows()
{
    long windows = 0;
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The first window enumeration and the table's check make objects of their own (the
// desktop's, the check's): both run once, before anything is counted.
bool GdiTableCounts()
{
    static int works = -1;
    if (works < 0) {
        EnumerateWindows();
        works = GdiTableWorks() ? 1 : 0;
    }
    return works == 1;
}

}  // namespace

namespace support {

long CountGdiObjects()
{
    bool table = GdiTableCounts();
    DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (counted)
        return static_cast<long>(counted);
    return table ? CountGdiTable() : -1;
}

long CountWindows()
{
    GdiTableCounts();
    return EnumerateWindows();
}

}  // namespace support
