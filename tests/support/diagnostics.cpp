// Reading the client library's diagnostic exports by name.
#include "support/diagnostics.h"

namespace support {

static FARPROC ClientExport(HMODULE library, const char* name)
{
    if (!library)
        library = GetModuleHandleA("TAMBYLIB.dll");
    return library ? GetProcAddress(library, name) : nullptr;
}

bool ReadClientDiagnostics(TAMBY_DIAGNOSTICS* out, HMODULE library)
{
    auto diagnostics = reinterpret_cast<STATUS(WINAPI*)(TAMBY_DIAGNOSTICS*)>(
        reinterpret_cast<void*>(ClientExport(library, "TambyDiagnostics")));
    *out = TAMBY_DIAGNOSTICS();
    out->size = sizeof *out;
    return diagnostics && diagnostics(out) == TAMBY_OK;
}

bool ResetClientDiagnostics(HMODULE library)
{
    auto reset = reinterpret_cast<void(WINAPI*)()>(reinterpret_cast<void*>(ClientExport(library, "TambyDiagReset")));
    if (!reset)
        return false;
    reset();
    return true;
}

::testing::AssertionResult ClientHoldsNothing(HMODULE library)
{
    TAMBY_DIAGNOSTICS d;
    if (!ReadClientDiagnostics(&d, library))
        return ::testing::AssertionFailure() << "no diagnostics from the client library";
    if (d.initCount || d.databases || d.notes || d.indexes || d.memoryBlocks || d.locks)
        return ::testing::AssertionFailure()
               << "held: run time " << d.initCount << ", databases " << d.databases << ", notes " << d.notes
               << ", indexes " << d.indexes << ", blocks " << d.memoryBlocks << ", locks " << d.locks;
    return ::testing::AssertionSuccess();
}

}  // namespace support
