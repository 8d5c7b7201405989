// The process's entry point table and its binding.
#include "entrypoints.h"

// Resolves exports by name into typed slots, one macro-generated lookup per listed name.
EntryPointTable tambyEntryPoints;

template <class Proc>
static bool BindOne(HMODULE library, const char* name, Proc* slot)
{
    FARPROC address = GetProcAddress(library, name);
    // A missing export leaves its slot untouched; slots bound earlier keep their new addresses.
    if (!address)
        return false;
    *slot = reinterpret_cast<Proc>(reinterpret_cast<void*>(address));
    return true;
}

bool BindEntryPoints(HMODULE library, EntryPointTable* table)
{
// For TambyInit this looks up "TambyInit" and fills table->TambyInit.
#define TAMBY_BIND_ONE(name)                              \
    if (!BindOne(library, #name, &table->name))           \
        return false;
    TAMBY_ENTRY_POINTS(TAMBY_BIND_ONE)
#undef TAMBY_BIND_ONE
    return true;
}
