// What is open or held and what was refused, for tests that prove a caller released
// everything and misused nothing; and the size of a block, for tests of what the
// library hands out in it.
#include <cstring>

#include "memory.h"
#include "objects.h"
#include "pool.h"
#include "runtime.h"

using namespace tamby;

STATUS WINAPI TambyDiagnostics(TAMBY_DIAGNOSTICS* caller)
{
    Call call(Call::kUncounted);
    if (!caller || caller->size < TAMBY_DIAGNOSTICS_FIRST_SIZE)
        return TAMBY_ERR_BAD_PARAM;
    // Damage that waits in freed rooms belongs to the caller that did it, not to the
    // one whose allocation would find it later.
    CheckFreedRooms();
    // The whole record is made here; the caller's gets the whole fields that fit in it.
    TAMBY_DIAGNOSTICS record = {};
    TAMBY_DIAGNOSTICS* out = &record;
    out->size = caller->size;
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
    auto misuse = [&](Misuse kind) { return counters.misuse[static_cast<int>(kind)]; };
    out->badHandles = misuse(Misuse::kBadHandle);
    out->doubleFrees = misuse(Misuse::kDoubleFree);
    out->unlockedUnlocks = misuse(Misuse::kUnlockUnlocked);
    out->lockedReleases = misuse(Misuse::kLockedRelease);
    out->damaged = misuse(Misuse::kDamage);
    out->outsideRunTime = misuse(Misuse::kOutsideRunTime);
    out->unboundedLists = misuse(Misuse::kUnboundedList);
    out->unreadablePointers = misuse(Misuse::kUnreadablePointer);
    out->unwritablePointers = misuse(Misuse::kUnwritablePointer);
    DWORD fits = caller->size < sizeof record ? caller->size : static_cast<DWORD>(sizeof record);
    fits -= fits % sizeof(DWORD);
    memcpy(caller, &record, fits);
    return TAMBY_OK;
}

void WINAPI TambyDiagReset(void)
{
    Call call(Call::kUncounted);
    ResetCounters();
}

STATUS WINAPI TambyBlockSize(MEMHANDLE memory, DWORD* size)
{
    Call call(Call::kUncounted);
    if (!size)
        return TAMBY_ERR_BAD_PARAM;
    return BlockSize(memory, size) ? TAMBY_OK : TAMBY_ERR_BAD_HANDLE;
}
