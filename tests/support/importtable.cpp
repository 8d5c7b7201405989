// Walking a module's import descriptors and writing their slots.
#include "importtable.h"

namespace support {

namespace {

// Finds the address slots through which a loaded module calls its imported functions, and replaces
// the pointers in them. WalkImports visits the imports one by one, the two matchers stop it at the
// wanted one, and the patch functions write the slot found. SlotPatch undoes its change at the end
// of its scope, while HookImport leaves that to the caller.
void WriteSlot(void** slot, void* value)
{
    DWORD old = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
    *slot = value;
    // Puts the page's former protection back. The last argument must be a valid pointer even
    // though its value is no longer needed, or the call fails.
    VirtualProtect(slot, sizeof *slot, old, &old);
}

// Each matcher reads only its own key, name or ordinal; slot stays null until a match.
struct SlotSearch {
    const char* function;
    WORD ordinal;
    void** slot;
};

bool MatchName(const Import& import, void* context)
{
    auto* search = static_cast<SlotSearch*>(context);
    if (import.name && lstrcmpA(import.name, search->function) == 0) {
        search->slot = import.slot;
        // False ends the walk, so the first match counts.
        return false;
    }
    return true;
}

bool MatchOrdinal(const Import& import, void* context)
{
    auto* search = static_cast<SlotSearch*>(context);
    // Named imports carry ordinal 0 here, so without the name test a search for 0 would hit one of
    // them.
    if (!import.name && import.ordinal == search->ordinal) {
        search->slot = import.slot;
        return false;
    }
    return true;
}

}  // namespace

// A module handle is the address the image is loaded at, where its DOS header lies. Null or a
// wrong signature gives null.
const IMAGE_NT_HEADERS* NtHeaders(HMODULE module)
{
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    if (!module || dos->e_magic != IMAGE_DOS_SIGNATURE)
        return nullptr;
    auto* nt = ImageAt<const IMAGE_NT_HEADERS>(module, dos->e_lfanew);
    return nt->Signature == IMAGE_NT_SIGNATURE ? nt : nullptr;
}

void WalkImports(HMODULE module, const char* dll, ImportVisitor visit, void* context)
{
    const IMAGE_NT_HEADERS* nt = NtHeaders(module);
    if (!nt)
        return;
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return;
    // A descriptor with no name closes the list. One DLL may have several, so the walk goes on
    // after a matching one.
    for (auto* entry = ImageAt<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); entry->Name; ++entry) {
        const char* entryDll = ImageAt<const char>(module, entry->Name);
        if (dll && lstrcmpiA(entryDll, dll) != 0)
            continue;
        // Without a name table the address table still holds the names until it is bound.
        auto* names = ImageAt<IMAGE_THUNK_DATA>(module,
                                           entry->OriginalFirstThunk ? entry->OriginalFirstThunk : entry->FirstThunk);
        // Entry i of the name table describes slot i, so both pointers must advance together; once
        // bound, the slots hold addresses and no longer tell names.
        auto* slots = ImageAt<IMAGE_THUNK_DATA>(module, entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            Import import = {entryDll, nullptr, 0, reinterpret_cast<void**>(&slots->u1.Function)};
            // The top bit marks an import by ordinal: in a 32-bit module 0x80000011 is ordinal 17.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                import.ordinal = static_cast<WORD>(IMAGE_ORDINAL(names->u1.Ordinal));
            else
                import.name = reinterpret_cast<const char*>(
                    ImageAt<IMAGE_IMPORT_BY_NAME>(module, names->u1.AddressOfData)->Name);
            if (!visit(import, context))
                return;
        }
    }
}

void** NamedImportSlot(HMODULE module, const char* dll, const char* function)
{
    SlotSearch search = {function, 0, nullptr};
    WalkImports(module, dll, MatchName, &search);
    return search.slot;
}

void** OrdinalImportSlot(HMODULE module, const char* dll, WORD ordinal)
{
    SlotSearch search = {nullptr, ordinal, nullptr};
    WalkImports(module, dll, MatchOrdinal, &search);
    return search.slot;
}

void* PatchSlot(void** slot, void* value)
{
    void* old = *slot;
    WriteSlot(slot, value);
    return old;
}

// When the import is not found, nothing is written, and original keeps its value too.
bool HookImport(HMODULE module, const char* dll, const char* function, void* replacement, void** original)
{
    void** slot = NamedImportSlot(module, dll, function);
    if (!slot)
        return false;
    void* old = PatchSlot(slot, replacement);
    if (original)
        *original = old;
    return true;
}

// A null slot, as a failed search returns, makes the whole object do nothing.
SlotPatch::SlotPatch(void** at, void* replacement) : slot(at)
{
    if (slot)
        original = PatchSlot(slot, replacement);
}

// Writes back the value seen at construction, whatever the slot holds now. Patches of the same
// slot must therefore end in reverse order, and the module must still be loaded.
SlotPatch::~SlotPatch()
{
    if (slot)
        WriteSlot(slot, original);
}

}  // namespace support
