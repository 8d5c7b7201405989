// What the client library loaded in this process holds and what it refused, for tests
// that prove a caller released everything and misused nothing.
#ifndef TESTS_SUPPORT_DIAGNOSTICS_H
#define TESTS_SUPPORT_DIAGNOSTICS_H

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "corvane/client/tambyapi.h"
#include "tambylib/tambydiag.h"

namespace support {

// TambyDiagnostics of library (the module named TAMBYLIB.dll when null); false when
// the library or its export is missing or refuses.
bool ReadClientDiagnostics(TAMBY_DIAGNOSTICS* out, HMODULE library = nullptr);
// TambyDiagReset of library (the module named TAMBYLIB.dll when null).
bool ResetClientDiagnostics(HMODULE library = nullptr);

// The calls refused as misuse between before and after, by kind: "" when none, else
// e.g. "bad handles 1, double frees 1". afterFailedUnlock leaves out the releases of
// locked blocks, which an unlock made to fail explains: its block stays locked, and
// the realloc, free or close after it is refused.
std::string RefusedCalls(const TAMBY_DIAGNOSTICS& after, const TAMBY_DIAGNOSTICS& before = TAMBY_DIAGNOSTICS(),
                         bool afterFailedUnlock = false);

// Success when the library holds no run time, database, note, index, block or lock,
// and refused no call since its counters were last reset (but for releases of locked
// blocks when a fault was injected).
::testing::AssertionResult ClientHoldsNothing(HMODULE library = nullptr);

}  // namespace support

#endif
