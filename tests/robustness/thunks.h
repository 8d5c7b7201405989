// Small machine-code thunks that note a call and then jump on to the real function, so
// that a test sees every call a module makes without knowing its signature. The slots
// they go into are found and written with support/importtable.h.
#ifndef TESTS_ROBUSTNESS_THUNKS_H
#define TESTS_ROBUSTNESS_THUNKS_H

#include <windows.h>

namespace robust {

// A callback of the form void WINAPI (DWORD id), run before the thunk jumps on.
typedef void(WINAPI* ThunkNote)(DWORD id);

// A thunk that calls note(id) and then jumps to target with the caller's stack and
// arguments untouched. Thunks live as long as the process: a module may keep their
// addresses (Corvane keeps the procedures it bound).
void* MakeThunk(ThunkNote note, DWORD id, void* target);

}  // namespace robust

#endif
