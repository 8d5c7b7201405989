// Registry text values, bounded to the caller's buffer whatever the stored bytes are.
#include "registrytext.h"

#include "corvane/foundation/limits.h"

bool RegistryKey::Open(const char* name, HKEY parent)
{
    return RegOpenKeyExA(parent, name, 0, KEY_READ, &handle) == ERROR_SUCCESS;
}

bool ReadRegistryText(HKEY key, const char* name, char* buffer)
{
    char value[PATH_BUFFER_SIZE];
    DWORD size = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS)
        return false;
    // Stored data need not end with a terminator; it must still fit with one.
    if (size > sizeof value)
        return false;
    if (size == 0 || value[size - 1] != '\0') {
        if (size == sizeof value)
            return false;
        value[size] = '\0';
    }
    lstrcpyA(buffer, value);
    return true;
}
