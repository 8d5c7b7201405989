// Walks the module's import descriptors; the name table (OriginalFirstThunk) says which
// slot of the address table (FirstThunk) holds the function.
#include "importpatch.h"

namespace host {

namespace {

template <typename T>
const T* At(HMODULE module, DWORD offset)
{
    return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(module) + offset);
}

bool WriteSlot(void** slot, void* replacement)
{
    DWORD old = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old))
        return false;
    *slot = replacement;
    DWORD ignored = 0;
    VirtualProtect(slot, sizeof *slot, old, &ignored);
    return true;
}

}  // namespace

Redirect RedirectImport(HMODULE module, const char* library, const char* function, void* replacement)
{
    if (!module)
        return Redirect::NotImported;
    const auto* dos = At<IMAGE_DOS_HEADER>(module, 0);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return Redirect::NotImported;
    const auto* nt = At<IMAGE_NT_HEADERS32>(module, static_cast<DWORD>(dos->e_lfanew));
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT)
        return Redirect::NotImported;
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return Redirect::NotImported;
    bool redirected = false;
    for (const auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); entry->Name; ++entry) {
        if (lstrcmpiA(At<char>(module, entry->Name), library) != 0 || !entry->OriginalFirstThunk)
            continue;
        const auto* names = At<IMAGE_THUNK_DATA32>(module, entry->OriginalFirstThunk);
        auto* slots = const_cast<IMAGE_THUNK_DATA32*>(At<IMAGE_THUNK_DATA32>(module, entry->FirstThunk));
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal))
                continue;
            const auto* byName = At<IMAGE_IMPORT_BY_NAME>(module, names->u1.AddressOfData);
            if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), function) != 0)
                continue;
            if (!WriteSlot(reinterpret_cast<void**>(&slots->u1.Function), replacement))
                return Redirect::Failed;
            redirected = true;
        }
    }
    return redirected ? Redirect::Done : Redirect::NotImported;
}

}  // namespace host
