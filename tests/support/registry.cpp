// Registry helpers for tests (32-bit view, which the DLLs read).
#include "registry.h"

namespace support {

// Creates, fills, looks up and deletes registry keys under a root the caller names. Each function
// opens the key and closes it again, so nothing is kept between calls.
bool CreateRegistryKey(HKEY root, const std::string& key)
{
    HKEY handle;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

bool SetRegistryText(HKEY root, const std::string& key, const char* name, const std::string& value)
{
    HKEY handle;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    // The size of a REG_SZ value counts its terminating null: "abc" is stored as 4 bytes.
    LONG status = RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

bool RegistryKeyExists(HKEY root, const std::string& key)
{
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

bool DeleteRegistryTree(HKEY root, const std::string& key)
{
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &handle) == ERROR_SUCCESS) {
        char child[256];
        for (;;) {
            DWORD size = sizeof child;
            // Asks for index 0 each time, because deleting a child moves the next one to that
            // index.
            if (RegEnumKeyExA(handle, 0, child, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            // A child that could not be deleted would come back at index 0 forever, so the loop
            // gives up.
            if (!DeleteRegistryTree(handle, child))
                break;
        }
        RegCloseKey(handle);
        // RegDeleteKeyA refuses a key that still has subkeys, which is why the children go first.
        RegDeleteKeyA(root, key.c_str());
    }
    return !RegistryKeyExists(root, key);
}

}  // namespace support
