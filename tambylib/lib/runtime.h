// The library's process-wide run time: the reference count of TambyInit/TambyTerm, the
// settings read when the run time starts, the call and allocation counters with their
// injected faults, and the one lock that every export holds while it runs.
#ifndef TAMBYLIB_LIB_RUNTIME_H
#define TAMBYLIB_LIB_RUNTIME_H

#include <string>

#include "corvane/client/tambyapi.h"
#include "tambylib/tambydiag.h"

namespace tamby {

struct Settings {
    std::wstring iniPath;      // absolute path of the settings file
    std::wstring iniDir;       // its folder, no trailing backslash
    std::wstring dataDir;      // no trailing backslash unless a root
    std::string dataDirUtf8;
    DWORD entriesPerRead = 0;  // 0: as many whole entries as fit in kDefaultReadBytes
    DWORD failCall = 0;        // 0: no injected call fault
    DWORD failAlloc = 0;       // 0: no injected allocation fault
    STATUS failStatus = TAMBY_ERR_INJECTED;
    bool trustCallerMemory = false;  // benchmarks only: caller pointers are not bounded
};

constexpr DWORD kDefaultReadBytes = 64 * 1024;

// Holds the lock for one exported call. Unless the call is one of the two diagnostic
// exports it counts the call, fires an injected call fault and checks that the run
// time is started.
class Call {
public:
    enum Kind {
        kNeedsRunTime,   // every export but the ones below
        kStartsRunTime,  // TambyInit: (re)reads the settings when the count is 0
        kEndsRunTime,    // TambyTerm: counted but never failed, so that a walk of
                         // injected faults never leaves the run time started
        kUncounted,      // diagnostics
    };
    explicit Call(Kind kind = kNeedsRunTime);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    bool Failed() const { return status_ != TAMBY_OK; }
    STATUS Status() const { return status_; }

private:
    STATUS status_ = TAMBY_OK;
};

// Counts one allocation of the library; false, with the status to report, when it is
// the one that an injected fault makes fail.
bool CountAllocation(STATUS* status);
// Counts bytes read from a database file.
void CountFileBytes(DWORD count);

const Settings& CurrentSettings();
DWORD InitCount();
void Started();   // TambyInit succeeded
bool Stopped();   // TambyTerm: false when the run time was not started

// Calls refused as misuse, by kind (TAMBY_DIAGNOSTICS has one count for each).
enum class Misuse {
    kBadHandle,       // an unknown or stale handle of any kind
    kDoubleFree,      // a block freed again
    kUnlockUnlocked,  // an unlock of a block that is not locked
    kLockedRelease,   // a free or realloc of a locked block, a close of a note whose value is locked
    kDamage,          // a block's header or guards, or freed memory, found written
    kOutsideRunTime,  // a call before TambyInit or after TambyTerm
    kUnboundedList,   // a text-list call on a list that lies in no locked block nor
                      // readable memory of the caller's, or with a form it does not know
    kUnreadablePointer,  // a caller's pointer read (a text, a time, a position) that
                         // does not hold what the call reads
    kUnwritablePointer,  // a caller's pointer written (an out buffer, handle, id or
                         // length) that does not hold what the call writes
    kKinds
};
void CountMisuse(Misuse kind);
// Counts the misuse and gives the status that refuses it.
STATUS Refuse(Misuse kind, STATUS status);

struct Counters {
    DWORD calls;
    DWORD allocations;
    DWORD faults;
    DWORD fileBytes;
    DWORD misuse[static_cast<int>(Misuse::kKinds)];
};
Counters CurrentCounters();
void ResetCounters();

}  // namespace tamby

#endif
