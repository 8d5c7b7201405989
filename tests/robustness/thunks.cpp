// Walking a module's import descriptors, writing its slots, and the thunk arena.
#include "robustness/thunks.h"

#include <cstring>

namespace robust {

namespace {

template <typename T>
T* At(HMODULE module, DWORD rva)
{
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + rva);
}

void WriteSlot(void** slot, void* value)
{
    DWORD old = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, old, &old);
}

// push id; call note; jmp [target]: 5 + 5 + 6 bytes, then the target itself.
const size_t kThunkSize = 16 + sizeof(void*);
const size_t kArenaSize = 64 * 1024;
BYTE* arena;
size_t arenaUsed;

}  // namespace

std::vector<OrdinalImport> OrdinalImports(HMODULE module, const char* dll)
{
    std::vector<OrdinalImport> found;
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(module);
    if (!module || dos->e_magic != IMAGE_DOS_SIGNATURE)
        return found;
    auto* nt = At<IMAGE_NT_HEADERS>(module, dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return found;
    for (auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); entry->Name; ++entry) {
        if (lstrcmpiA(At<char>(module, entry->Name), dll) != 0)
            continue;
        auto* names = At<IMAGE_THUNK_DATA>(module, entry->OriginalFirstThunk ? entry->OriginalFirstThunk : entry->FirstThunk);
        auto* slots = At<IMAGE_THUNK_DATA>(module, entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                found.push_back({static_cast<WORD>(IMAGE_ORDINAL(names->u1.Ordinal)),
                                 reinterpret_cast<void**>(&slots->u1.Function)});
        }
    }
    return found;
}

void** OrdinalSlot(HMODULE module, const char* dll, WORD ordinal)
{
    for (const OrdinalImport& import : OrdinalImports(module, dll)) {
        if (import.ordinal == ordinal)
            return import.slot;
    }
    return nullptr;
}

void* PatchSlot(void** slot, void* value)
{
    void* old = *slot;
    WriteSlot(slot, value);
    return old;
}

SlotPatch::SlotPatch(void** at, void* replacement) : slot(at)
{
    if (slot)
        original = PatchSlot(slot, replacement);
}

SlotPatch::~SlotPatch()
{
    if (slot)
        WriteSlot(slot, original);
}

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
