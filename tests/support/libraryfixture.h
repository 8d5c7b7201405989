// Helpers of the client library's tests: a client folder with its settings file, a
// run-time session, fixtures written with tambywriter, and locked blocks.
#ifndef TESTS_SUPPORT_LIBRARYFIXTURE_H
#define TESTS_SUPPORT_LIBRARYFIXTURE_H

#include <string>

#include "corvane/client/tambyapi.h"
#include "tambylib/tambydiag.h"
#include "tambylib/writer/tambywriter.h"

namespace libtest {

// A scratch folder holding tamby.ini and a data folder; TAMBY_INI names the file while
// the object lives, so that the next TambyInit that starts the run time reads it. The
// destructor puts TAMBY_INI back as it was: a later test that names no folder of its
// own must not start the run time with this one's settings (e.g. injected faults).
struct ClientFolder {
    explicit ClientFolder(const char* tag, const std::string& settings = std::string());
    ~ClientFolder();
    ClientFolder(const ClientFolder&) = delete;
    ClientFolder& operator=(const ClientFolder&) = delete;
    // Rewrites tamby.ini: "[Tamby]", "Directory=<data>", then extra (CR LF lines).
    void Settings(const std::string& extra) const;
    std::string Data(const std::string& name) const { return data + "\\" + name; }

    std::string dir;
    std::string data;
    std::string ini;

private:
    bool hadIni = false;  // TAMBY_INI as it was before
    std::string oldIni;
};

// TambyInit for the lifetime of the object.
struct Session {
    Session() : status(TambyInit()) {}
    ~Session()
    {
        if (status == TAMBY_OK)
            TambyTerm();
    }
    STATUS status;
};

TAMBY_DIAGNOSTICS Diagnostics();
// True when no database, note, index, caller block or lock is held and no call was
// refused as misuse since the counters were last reset.
bool NothingHeld();
// The calls refused as misuse since the counters were last reset, as
// support::RefusedCalls words them; then resets the counters, so that a test's
// deliberate misuse is checked where it happens.
std::string TakeRefused();

// Writes a database into the folder's data directory; false (with a gtest failure)
// when the writer refuses it.
bool WriteDatabase(const ClientFolder& folder, const std::string& name, const tambywriter::Database& database);

// A view of columns output columns (items C0, C1, ... titled T0, T1, ...) and count
// top-level entries whose value k of entry i is the number i * 1000 + k.
tambywriter::View NumberView(const std::string& name, DWORD count, int columns);

// A caller block locked while the object lives, then unlocked and freed.
struct Locked {
    explicit Locked(MEMHANDLE block) : memory(block), bytes(static_cast<BYTE*>(OSLockObject(block))) {}
    ~Locked()
    {
        if (bytes)
            OSUnlockObject(memory);
        if (memory)
            OSMemFree(memory);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    MEMHANDLE memory;
    BYTE* bytes;
};

// A caller block holding bytes (allocated, filled, left unlocked).
MEMHANDLE BlockWith(const std::string& bytes);

}  // namespace libtest

#endif
