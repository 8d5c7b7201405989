// How an export begins, in one place: it runs its body as one Call, which holds the
// library's lock and refuses a call that may not go on (outside the run time, an
// injected fault); an export on a handle first looks the handle up, and an unknown,
// stale or other kind of handle is refused and counted as a bad handle.
#ifndef TAMBYLIB_LIB_EXPORTCALL_H
#define TAMBYLIB_LIB_EXPORTCALL_H

#include "runtime.h"

namespace tamby {

// A STATUS export: a call refused at its entry gives the call's status.
template <typename Body>
STATUS Export(Body body)
{
    Call call;
    if (call.Failed())
        return call.Status();
    return body();
}

// An export that gives no status: a call refused at its entry gives failed (0, FALSE,
// null).
template <typename Result, typename Body>
Result Export(Result failed, Body body)
{
    Call call;
    if (call.Failed())
        return failed;
    return body();
}

// A STATUS export on one handle: find gives what the handle stands for, or nothing
// (null) when it stands for nothing open; body gets what find gave.
template <typename Find, typename Body>
STATUS ExportOn(Find find, DWORD handle, Body body)
{
    return Export([&]() -> STATUS {
        auto found = find(handle);
        if (!found)
            return Refuse(Misuse::kBadHandle, TAMBY_ERR_BAD_HANDLE);
        return body(found);
    });
}

// An export on one handle that gives no status: a refused call gives failed.
template <typename Result, typename Find, typename Body>
Result ExportOn(Result failed, Find find, DWORD handle, Body body)
{
    return Export(failed, [&]() -> Result {
        auto found = find(handle);
        if (!found) {
            CountMisuse(Misuse::kBadHandle);
            return failed;
        }
        return body(found);
    });
}

}  // namespace tamby

#endif
