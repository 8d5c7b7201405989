// Reading text values of HKEY_LOCAL_MACHINE keys for the client location services.
#ifndef CORVANE_REGISTRYTEXT_H
#define CORVANE_REGISTRYTEXT_H

#include <windows.h>

// An open registry key, closed when the guard goes.
class RegistryKey {
public:
    RegistryKey() : handle(nullptr) {}
    ~RegistryKey() { if (handle) RegCloseKey(handle); }
    // KEY_READ, under key (HKEY_LOCAL_MACHINE by default).
    bool Open(const char* name, HKEY parent = HKEY_LOCAL_MACHINE);
    HKEY Get() const { return handle; }

private:
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    HKEY handle;
};

// Reads value name of key into buffer (PATH_BUFFER_SIZE bytes) as a terminated text.
// A missing value, or one that does not fit with its terminator, is absent (false);
// the value's type is not looked at.
bool ReadRegistryText(HKEY key, const char* name, char* buffer);

#endif
