// The client library calls that Tessik or Corvane make, in order and by name: Tessik's
// imports by ordinal are passed through thunks, and so are the procedures that Corvane
// binds through GetProcAddress. A fault injected into the Nth call is then known by
// name, so that a refused release (whose object the library keeps) is told apart from
// a leak.
#ifndef TESTS_ROBUSTNESS_CALLTRACE_H
#define TESTS_ROBUSTNESS_CALLTRACE_H

#include <windows.h>

#include <string>
#include <vector>

#include "corvane/client/tambyapi.h"
#include "tambylib/tambydiag.h"

namespace robust {

class CallTrace {
public:
    // Installed on first use and kept for the process; false when the module has no
    // client library imports (or binds none).
    static bool TraceTessik(HMODULE tessik);
    static bool TraceCorvane(HMODULE corvane);

    // Calls are noted only while recording is on (during a fault walk): the thunks stay
    // for the process, and notes that no walk reads would grow with every later call.
    static void Record(bool on);
    // Forgets the calls noted so far.
    static void Clear();
    static const std::vector<std::string>& Calls();
};

// Whether a growth of what the library holds is what a refused release kept: the
// FailCall fault at failCall (0: none) hit a call that releases an object (close,
// free, unlock), and the growth is that object (RefusedReleaseExplains).
bool RefusedReleaseKept(DWORD failCall, const TAMBY_DIAGNOSTICS& before, const TAMBY_DIAGNOSTICS& after);
// The calls the library refused as misuse between before and after (as
// support::RefusedCalls words them), but for the releases that a FailCall fault at
// failCall (0: none) on an unlock leaves refused: "" when there are none.
std::string RefusedBeyondFault(DWORD failCall, const TAMBY_DIAGNOSTICS& before, const TAMBY_DIAGNOSTICS& after);

}  // namespace robust

#endif
