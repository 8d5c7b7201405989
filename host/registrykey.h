// A registry key held open for the life of the holder.
#ifndef HOST_REGISTRYKEY_H
#define HOST_REGISTRYKEY_H

#include <windows.h>

namespace host {

class RegistryKey {
public:
    // Opens an existing key for reading.
    RegistryKey(HKEY parent, const wchar_t* name) { status_ = RegOpenKeyExW(parent, name, 0, KEY_READ, &key_); }
    // Opens or creates a key for writing.
    struct ForWriting {};
    RegistryKey(HKEY parent, const wchar_t* name, ForWriting)
    {
        status_ = RegCreateKeyExW(parent, name, 0, nullptr, 0, KEY_WRITE, nullptr, &key_, nullptr);
    }
    ~RegistryKey()
    {
        if (status_ == ERROR_SUCCESS)
            RegCloseKey(key_);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    bool IsOpen() const { return status_ == ERROR_SUCCESS; }
    LONG Status() const { return status_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
    LONG status_ = ERROR_INVALID_HANDLE;
};

}  // namespace host

#endif
