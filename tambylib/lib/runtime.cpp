// Reference count, settings, counters and injected faults (see runtime.h).
#include "runtime.h"

#include "settings.h"

namespace tamby {

namespace {

// Keeps the state of the whole process behind one accessor, Global(), guarded by one critical
// section. A Call object enters that section in its constructor and leaves it in its destructor;
// the other functions here take no lock, so they rely on a live Call around them. Counters carry
// on through a stop and a new start, until ResetCounters clears them.
struct State {
    CRITICAL_SECTION lock;
    DWORD initCount = 0;
    Settings settings;
    Counters counters = {};

    State() { InitializeCriticalSection(&lock); }
    ~State() { DeleteCriticalSection(&lock); }
};

State& Global()
{
    static State state;
    return state;
}

}  // namespace

Call::Call(Kind kind)
{
    State& state = Global();
    EnterCriticalSection(&state.lock);
    // The lock stays held on this early return too; the destructor releases it.
    if (kind == kUncounted)
        return;
    // The fault settings must be current before the starting call itself is counted,
    // so that FailCall=1 makes this very TambyInit fail.
    if (kind == kStartsRunTime && state.initCount == 0)
        LoadSettings(&state.settings);
    DWORD call = ++state.counters.calls;
    // Equality makes the fault fire once: with FailCall=3 the third call since the last reset
    // fails, unless it is TambyTerm, and the fourth runs.
    if (kind != kEndsRunTime && state.settings.failCall != 0 && call == state.settings.failCall) {
        ++state.counters.faults;
        status_ = state.settings.failStatus;
        return;
    }
    if (kind == kNeedsRunTime && state.initCount == 0)
        status_ = Refuse(Misuse::kOutsideRunTime, TAMBY_ERR_NOT_INITIALIZED);
}

Call::~Call()
{
    LeaveCriticalSection(&Global().lock);
}

bool CountAllocation(STATUS* status)
{
    State& state = Global();
    DWORD allocation = ++state.counters.allocations;
    if (state.settings.failAlloc != 0 && allocation == state.settings.failAlloc) {
        ++state.counters.faults;
        *status = state.settings.failStatus;
        return false;
    }
    return true;
}

void CountFileBytes(DWORD count) { Global().counters.fileBytes += count; }

void CountMisuse(Misuse kind)
{
    ++Global().counters.misuse[static_cast<int>(kind)];
}

STATUS Refuse(Misuse kind, STATUS status)
{
    CountMisuse(kind);
    return status;
}

const Settings& CurrentSettings() { return Global().settings; }
DWORD InitCount() { return Global().initCount; }
void Started() { ++Global().initCount; }

bool Stopped()
{
    State& state = Global();
    // Without this check the count would wrap from 0 to 0xFFFFFFFF and later calls would pass as
    // started.
    if (state.initCount == 0) {
        CountMisuse(Misuse::kOutsideRunTime);
        return false;
    }
    --state.initCount;
    return true;
}

Counters CurrentCounters() { return Global().counters; }
void ResetCounters() { Global().counters = Counters{}; }

}  // namespace tamby
