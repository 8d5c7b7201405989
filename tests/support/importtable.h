// Replaces one imported function of a loaded module by patching its import address
// table, so that tests can count or steer what the module calls in system DLLs.
#ifndef TESTS_SUPPORT_IMPORTTABLE_H
#define TESTS_SUPPORT_IMPORTTABLE_H

#include <windows.h>

namespace support {

// Points module's import of dll!function (imported by name) at replacement; the
// previous target goes to original. false when the module does not import it.
bool HookImport(HMODULE module, const char* dll, const char* function, void* replacement, void** original);

// Installs a hook for the life of a scope and puts the previous target back after.
class ImportHook {
public:
    ImportHook(HMODULE module, const char* dll, const char* function, void* replacement);
    ~ImportHook();
    ImportHook(const ImportHook&) = delete;
    ImportHook& operator=(const ImportHook&) = delete;

    bool installed() const { return original != nullptr; }
    void* original = nullptr;

private:
    HMODULE module;
    const char* dll;
    const char* function;
};

}  // namespace support

#endif
