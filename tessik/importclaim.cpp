// The claim on the import state. Its record (holder, the holder's thread handle, the
// running flag) is only read and changed under a short interlocked lock, so that a
// thread that finds the holder ended can replace it while others look.
#include "importclaim.h"

#include <windows.h>

namespace {

LONG recordLock;      // 1 while a thread reads or changes the three below
DWORD holderThread;   // 0: no claim
HANDLE holderHandle;  // the holder's thread, to see whether it has ended; may be null
bool callRunning;     // one of the exports runs on the holder's thread
bool holderEnded;     // the state is what the thread of a dropped claim left

class RecordLock {
public:
    RecordLock()
    {
        // Held for a few instructions and at most one zero-time wait, never across
        // a client call or a message loop.
        for (unsigned spins = 0; InterlockedCompareExchange(&recordLock, 1, 0) != 0; ++spins)
            Sleep(spins < 64 ? 0 : 1);
    }
    ~RecordLock() { InterlockedExchange(&recordLock, 0); }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
};

bool HolderHasEnded()
{
    return holderHandle && WaitForSingleObject(holderHandle, 0) == WAIT_OBJECT_0;
}

void DropHolder()
{
    if (holderHandle)
        CloseHandle(holderHandle);
    holderHandle = nullptr;
    holderThread = 0;
    callRunning = false;
}

// The handle keeps the thread's id from being reused while it is the holder's.
void TakeClaim(DWORD thread)
{
    holderThread = thread;
    HANDLE self = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, SYNCHRONIZE, FALSE, 0))
        self = nullptr;
    holderHandle = self;
}

}  // namespace

ImportCall::ImportCall(Kind kind, ViewImportState* state) : kind_(kind), admitted_(false)
{
    const DWORD thread = GetCurrentThreadId();
    bool abandon = false;
    {
        RecordLock lock;
        if (holderThread != 0 && holderThread != thread && HolderHasEnded()) {
            DropHolder();
            holderEnded = true;
        }
        if (holderThread == thread) {
            admitted_ = !callRunning;
        } else if (holderThread == 0 && kind != Continue) {
            TakeClaim(thread);
            admitted_ = true;
        }
        if (admitted_) {
            callRunning = true;
            abandon = holderEnded;
            holderEnded = false;
        }
    }
    // What an ended thread's import left: nothing of it can be read any more but the
    // tables it was handed, which another thread of the host may be reading.
    if (abandon)
        AbandonImport(state);
}

ImportCall::~ImportCall()
{
    if (!admitted_)
        return;
    RecordLock lock;
    if (kind_ == End)
        DropHolder();
    else
        callRunning = false;
}
