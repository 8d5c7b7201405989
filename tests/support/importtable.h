// A loaded module's import table, for tests that count or steer what a module calls:
// a walk over its imports, and writes to their slots in the import address table.
// The walk allocates nothing and calls nothing but its visitor and lstrcmpiA, so the
// allocation hooks of the robustness suite may install and look up slots while the
// module under watch runs.
#ifndef TESTS_SUPPORT_IMPORTTABLE_H
#define TESTS_SUPPORT_IMPORTTABLE_H

#include <windows.h>

namespace support {

// What lies at a relative virtual address of a loaded module.
template <typename T>
T* ImageAt(HMODULE module, DWORD rva)
{
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + rva);
}

// The module's NT headers; null when module does not start with an image's headers.
const IMAGE_NT_HEADERS* NtHeaders(HMODULE module);

// One import of a module.
struct Import {
    const char* dll;   // the DLL as the module names it
    const char* name;  // null for an import by ordinal
    WORD ordinal;      // 0 for an import by name
    void** slot;       // its entry in the import address table
};

// Calls visit(import, context) for each import of module from dll (compared without
// case; every DLL when dll is null), in table order, until visit returns false.
typedef bool (*ImportVisitor)(const Import& import, void* context);
void WalkImports(HMODULE module, const char* dll, ImportVisitor visit, void* context);

// The same with any callable taking const Import& and returning bool.
template <typename Visit>
void ForEachImport(HMODULE module, const char* dll, const Visit& visit)
{
    WalkImports(
        module, dll, [](const Import& import, void* context) { return (*static_cast<const Visit*>(context))(import); },
        const_cast<Visit*>(&visit));
}

// The slot of module's import of dll!function by name, or of dll's ordinal; null
// when the module does not import it so.
void** NamedImportSlot(HMODULE module, const char* dll, const char* function);
void** OrdinalImportSlot(HMODULE module, const char* dll, WORD ordinal);

// Points a slot at value for good; returns its old target.
void* PatchSlot(void** slot, void* value);

// Points module's import of dll!function (imported by name) at replacement; the
// previous target goes to original. false when the module does not import it.
bool HookImport(HMODULE module, const char* dll, const char* function, void* replacement, void** original);

// Points a slot elsewhere for a scope and puts the old target back after. A null
// slot installs nothing.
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

// A SlotPatch of module's import of dll!function by name.
class ImportHook {
public:
    ImportHook(HMODULE module, const char* dll, const char* function, void* replacement)
        : patch(NamedImportSlot(module, dll, function), replacement)
    {}
    bool Installed() const { return patch.Installed(); }
    void* Original() const { return patch.Original(); }

private:
    SlotPatch patch;
};

}  // namespace support

#endif
