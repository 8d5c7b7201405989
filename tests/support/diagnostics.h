// What the client library loaded in this process holds, for tests that prove a caller
// released everything.
#ifndef TESTS_SUPPORT_DIAGNOSTICS_H
#define TESTS_SUPPORT_DIAGNOSTICS_H

#include <windows.h>

#include <gtest/gtest.h>

#include "client/tambyapi.h"

namespace support {

// TambyDiagnostics of library (the module named TAMBYLIB.dll when null); false when
// the library or its export is missing or refuses.
bool ReadClientDiagnostics(TAMBY_DIAGNOSTICS* out, HMODULE library = nullptr);
// TambyDiagReset of library (the module named TAMBYLIB.dll when null).
bool ResetClientDiagnostics(HMODULE library = nullptr);
// Success when the library holds no run time, database, note, index, block or lock.
::testing::AssertionResult ClientHoldsNothing(HMODULE library = nullptr);

}  // namespace support

#endif
