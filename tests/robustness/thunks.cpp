// The thunk arena: one block of executable memory, filled from the start.
#include "thunks.h"

#include <cstring>

namespace robust {

namespace {

// push id; call note; jmp [target]: 5 + 5 + 6 bytes, then the target itself.
const size_t kThunkSize = 16 + sizeof(void*);
const size_t kArenaSize = 64 * 1024;
BYTE* arena;
size_t arenaUsed;

}  // namespace

void* MakeThunk(ThunkNote note, DWORD id, void* target)
{
    if (!arena) {
        arena = static_cast<BYTE*>(VirtualAlloc(nullptr, kArenaSize, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
        if (!arena)
            return nullptr;
    }
    if (arenaUsed + kThunkSize > kArenaSize)
        return nullptr;
    BYTE* code = arena + arenaUsed;
    arenaUsed += kThunkSize;
    void** targetCell = reinterpret_cast<void**>(code + 16);
    *targetCell = target;
    BYTE* at = code;
    *at++ = 0x68;  // push imm32
    memcpy(at, &id, 4);
    at += 4;
    *at++ = 0xE8;  // call rel32
    DWORD relative = static_cast<DWORD>(reinterpret_cast<BYTE*>(note) - (at + 4));
    memcpy(at, &relative, 4);
    at += 4;
    *at++ = 0xFF;  // jmp dword ptr [imm32]
    *at++ = 0x25;
    memcpy(at, &targetCell, 4);
    FlushInstructionCache(GetCurrentProcess(), code, kThunkSize);
    return code;
}

}  // namespace robust
