// Import address table patches for the robustness suite: the slots of a module's
// imports by ordinal (Tessik imports the client library that way), and small
// machine-code thunks that note a call and then jump on to the real function, so that
// a test sees every call a module makes without knowing its signature.
#ifndef TESTS_ROBUSTNESS_THUNKS_H
#define TESTS_ROBUSTNESS_THUNKS_H

#include <windows.h>

#include <vector>

namespace robust {

struct OrdinalImport {
    WORD ordinal;
    void** slot;
};

// Every import of module from dll (compared without case) that is made by ordinal.
std::vector<OrdinalImport> OrdinalImports(HMODULE module, const char* dll);
void** OrdinalSlot(HMODULE module, const char* dll, WORD ordinal);

// Points a slot at value for good; returns its old target.
void* PatchSlot(void** slot, void* value);

// Points a slot elsewhere for a scope and puts the old target back after.
class SlotPatch {
public:
    SlotPatch(void** slot, void* replacement);
    ~SlotPatch();
    SlotPatch(const SlotPatch&) = delete;
    SlotPatch& operator=(const SlotPatch&) = delete;
    bool Installed() const { return slot != nullptr; }
    void* Original() const { return original; }

private:
    void** slot;
    void* original = nullptr;
};

// A callback of the form void WINAPI (DWORD id), run before the thunk jumps on.
typedef void(WINAPI* ThunkNote)(DWORD id);

// A thunk that calls note(id) and then jumps to target with the caller's stack and
// arguments untouched. Thunks live as long as the process: a module may keep their
// addresses (Corvane keeps the procedures it bound).
void* MakeThunk(ThunkNote note, DWORD id, void* target);

}  // namespace robust

#endif
