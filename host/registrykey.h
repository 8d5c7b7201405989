// A registry key held open for the life of the holder.
#ifndef HOST_REGISTRYKEY_H
#define HOST_REGISTRYKEY_H

#include <windows.h>

#include <string>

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

    // A text value (REG_SZ or REG_EXPAND_SZ) of less than MAX_PATH characters.
    bool ReadText(const wchar_t* name, std::wstring* value) const
    {
        wchar_t buffer[MAX_PATH] = {};
        DWORD size = sizeof buffer - sizeof(wchar_t);
        DWORD type = 0;
        if (!IsOpen() ||
            RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
            return false;
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            return false;
        buffer[size / sizeof(wchar_t)] = L'\0';
        *value = buffer;
        return true;
    }

private:
    HKEY key_ = nullptr;
    LONG status_ = ERROR_INVALID_HANDLE;
};

}  // namespace host

#endif
