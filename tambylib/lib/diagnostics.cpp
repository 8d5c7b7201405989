// What is open or held, for tests that prove a caller released everything.
#include "memory.h"
#include "objects.h"
#include "runtime.h"

using namespace tamby;

STATUS WINAPI TambyDiagnostics(TAMBY_DIAGNOSTICS* out)
{
    Call call(Call::kUncounted);
    if (!out || out->size != sizeof(TAMBY_DIAGNOSTICS))
        return TAMBY_ERR_BAD_PARAM;
    out->initCount = InitCount();
    out->databases = OpenDatabaseCount();
    out->notes = OpenNoteCount();
    out->indexes = OpenIndexCount();
    CountBlocks(&out->memoryBlocks, &out->locks);
    Counters counters = CurrentCounters();
    out->calls = counters.calls;
    out->allocations = counters.allocations;
    out->faults = counters.faults;
    out->fileBytes = counters.fileBytes;
    return TAMBY_OK;
}

void WINAPI TambyDiagReset(void)
{
    Call call(Call::kUncounted);
    ResetCounters();
}
