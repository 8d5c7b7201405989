// Call notes through thunks; Tessik's ordinals named by the interface's table.
#include "calltrace.h"

#include <map>

#include "corvane/client/tambyapi.h"
#include "tests/support/diagnostics.h"
#include "tests/support/importtable.h"
#include "thunks.h"
#include "watch.h"

namespace robust {

namespace {

// Turns each name and ordinal pair of the interface's table into one map entry, the name as a
// string, so the names cannot drift from the declared imports.
#define TAMBY_ORDINAL_NAME(name, ordinal) {ordinal, #name},
const std::map<DWORD, std::string> kOrdinalNames = {TAMBY_TESSIK_IMPORTS(TAMBY_ORDINAL_NAME)};
#undef TAMBY_ORDINAL_NAME

// Ids of Corvane's bound procedures start here, above every ordinal.
const DWORD kBoundIds = 0x10000;

// One table of names serves both kinds of id: Tessik's ordinals below kBoundIds and Corvane's
// bound procedures from there on.
struct Recorder {
    std::map<DWORD, std::string> names;
    std::vector<std::string> calls;
    std::map<void*, void*> thunks;  // real procedure -> its thunk
    bool tessik = false;
    bool corvane = false;
    bool recording = false;
    void* realGetProcAddress = nullptr;
};

Recorder& Trace()
{
    static Recorder recorder;
    return recorder;
}

// Runs inside every traced call, before or around the real one, so it returns at once when
// recording is off. An id without a name is noted as its number, such as "#12".
void WINAPI Note(DWORD id)
{
    Recorder& r = Trace();
    if (!r.recording)
        return;
    auto name = r.names.find(id);
    r.calls.push_back(name == r.names.end() ? "#" + std::to_string(id) : name->second);
}

bool IsClientLibrary(HMODULE module)
{
    char path[MAX_PATH] = "";
    DWORD length = GetModuleFileNameA(module, path, sizeof path);
    // A path that fills the buffer was cut short; it is treated as empty, which matches neither
    // library name.
    std::string file(path, length < sizeof path ? length : 0);
    size_t slash = file.find_last_of('\\');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    return lstrcmpiA(base.c_str(), "TAMBYLIB.dll") == 0 || lstrcmpiA(base.c_str(), "TAMBY32.dll") == 0;
}

FARPROC WINAPI TracedGetProcAddress(HMODULE module, LPCSTR name)
{
    Recorder& r = Trace();
    FARPROC real = reinterpret_cast<FARPROC(WINAPI*)(HMODULE, LPCSTR)>(r.realGetProcAddress)(module, name);
    // A zero high word means the caller asked by ordinal, so there is no string to read as a name.
    // Such lookups, failed ones and those in other modules pass through unchanged.
    if (!real || !HIWORD(reinterpret_cast<ULONG_PTR>(name)) || !IsClientLibrary(module))
        return real;
    void* target = reinterpret_cast<void*>(real);
    // Asking again for the same procedure gives the same thunk, so repeated binding adds neither
    // thunks nor names.
    auto known = r.thunks.find(target);
    if (known != r.thunks.end())
        return reinterpret_cast<FARPROC>(known->second);
    // The table of names only grows, so its size gives a fresh id each time: with 40 names present
    // the next id is 65536 + 40 = 65576.
    DWORD id = kBoundIds + static_cast<DWORD>(r.names.size());
    r.names[id] = name;
    void* thunk = MakeThunk(Note, id, target);
    // Without a thunk the caller still gets a working procedure, but its calls are not noted and
    // later call numbers would be off.
    if (!thunk)
        return real;
    r.thunks[target] = thunk;
    return reinterpret_cast<FARPROC>(thunk);
}

}  // namespace

bool CallTrace::TraceTessik(HMODULE tessik)
{
    Recorder& r = Trace();
    if (r.tessik)
        return true;
    bool any = false;
    bool traced = true;
    support::ForEachImport(tessik, "TAMBYLIB.dll", [&](const support::Import& import) {
        if (import.name)
            return true;
        any = true;
        auto name = kOrdinalNames.find(import.ordinal);
        r.names[import.ordinal] = name == kOrdinalNames.end() ? "#" + std::to_string(import.ordinal) : name->second;
        // The slot's present address is read before the slot is patched, so the thunk leads on to
        // the real procedure.
        void* thunk = MakeThunk(Note, import.ordinal, *import.slot);
        if (!thunk)
            return traced = false;
        support::PatchSlot(import.slot, thunk);
        return true;
    });
    // Stays false when there was no import by ordinal or a thunk could not be made.
    r.tessik = any && traced;
    return r.tessik;
}

bool CallTrace::TraceCorvane(HMODULE corvane)
{
    Recorder& r = Trace();
    if (r.corvane)
        return true;
    // Only lookups made after this hook return thunks; an address Corvane obtained earlier keeps
    // bypassing the trace.
    if (!support::HookImport(corvane, "KERNEL32.dll", "GetProcAddress", reinterpret_cast<void*>(TracedGetProcAddress),
                             &r.realGetProcAddress))
        return false;
    r.corvane = true;
    return true;
}

void CallTrace::Record(bool on)
{
    Trace().recording = on;
}

void CallTrace::Clear()
{
    Trace().calls.clear();
}

const std::vector<std::string>& CallTrace::Calls()
{
    return Trace().calls;
}

// Call numbers start at 1, so failCall 3 looks at calls[2]. The notes must come from this run
// alone, recorded from its first call, or the number points at the wrong name. With fewer notes
// than failCall the fault explains nothing.
bool RefusedReleaseKept(DWORD failCall, const TAMBY_DIAGNOSTICS& before, const TAMBY_DIAGNOSTICS& after)
{
    const std::vector<std::string>& calls = Trace().calls;
    return failCall > 0 && calls.size() >= failCall && RefusedReleaseExplains(calls[failCall - 1], before, after);
}

std::string RefusedBeyondFault(DWORD failCall, const TAMBY_DIAGNOSTICS& before, const TAMBY_DIAGNOSTICS& after)
{
    const std::vector<std::string>& calls = Trace().calls;
    // Only a fault on this one call excuses refused releases; after any other fault they are still
    // reported as misuse.
    bool unlockFailed = failCall > 0 && calls.size() >= failCall && calls[failCall - 1] == "OSUnlockObject";
    return support::RefusedCalls(after, before, unlockFailed);
}

}  // namespace robust
