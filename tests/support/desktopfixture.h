// Helpers for tests of the desktop object: its resource module, a held copy of the
// client library whose counters outlive the desktop's FreeLibrary, and the process's
// current directory.
#ifndef TESTS_SUPPORT_DESKTOPFIXTURE_H
#define TESTS_SUPPORT_DESKTOPFIXTURE_H

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "corvane/client/desktop.h"
#include "corvane/client/tambyapi.h"

namespace clienttest {

// The process's service resource on Corvane.dll (made at process attach).
res* ServicesRes();

// A desktop initialised with the service resource; terminated (when the test did not
// do it) and deleted at the end of the scope.
class DesktopScope {
public:
    DesktopScope();
    ~DesktopScope();
    desktop* operator->() { return object; }
    desktop* Get() { return object; }
    // desktopTerminate, remembered so that the scope does not do it again.
    int Terminate();

private:
    desktop* object;
    bool terminated = false;
};

// A client library loaded by the test itself from path, so that it stays loaded
// while a desktop loads and unloads the same file.
class HeldLibrary {
public:
    explicit HeldLibrary(const std::string& path);
    ~HeldLibrary();
    HMODULE Module() const { return module; }
    // Success when the library holds no run time, database, note, index, block or lock
    // and refused no call as misuse (support::ClientHoldsNothing).
    ::testing::AssertionResult NothingHeld() const;
    // TambyInit minus TambyTerm, or -1 when the diagnostics cannot be read.
    long InitCount() const;

private:
    HMODULE module;
};

std::string CurrentDirectory();

}  // namespace clienttest

#endif
