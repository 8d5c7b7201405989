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

namespace robust {

class CallTrace {
public:
    // Installed on first use and kept for the process; false when the module has no
    // client library imports (or binds none).
    static bool TraceTessik(HMODULE tessik);
    static bool TraceCorvane(HMODULE corvane);

    // Forgets the calls noted so far.
    static void Clear();
    static const std::vector<std::string>& Calls();
};

// A call that releases an object of the library (close, free, unlock): when such a
// call is refused, the library keeps the object, whatever the caller does.
bool IsReleaseCall(const std::string& name);

}  // namespace robust

#endif
