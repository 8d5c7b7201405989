// The browser takes a version key only when its number is above the best so far (the
// best kept as a 32-bit float) and takes the best before it reads the values; the host
// follows that, so both pick the same installation.
#include <windows.h>

#include <cwchar>

#include "host/clientlocation.h"
#include "host/hostlimits.h"
#include "host/paths.h"
#include "host/registrykey.h"

namespace host {

namespace {

constexpr DWORD kKeyNameSize = 256;
constexpr DWORD kValueSize = 260;

bool ReadText(HKEY key, const wchar_t* name, std::wstring* value)
{
    wchar_t buffer[kValueSize] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return false;
    buffer[size / sizeof(wchar_t)] = L'\0';
    *value = buffer;
    return true;
}

}  // namespace

double VersionNumber(const std::wstring& name)
{
    wchar_t* end = nullptr;
    double number = wcstod(name.c_str(), &end);
    return end == name.c_str() ? 0.0 : number;
}

bool FindInstalledClient(InstalledClient* client)
{
    RegistryKey root(HKEY_LOCAL_MACHINE, kClientKey);
    if (!root.IsOpen())
        return false;
    float best = 0.0f;
    bool found = false;
    for (DWORD index = 0;; ++index) {
        wchar_t name[kKeyNameSize];
        DWORD size = kKeyNameSize;
        if (RegEnumKeyExW(root.get(), index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        double number = VersionNumber(name);
        if (!(number > best))
            continue;
        best = static_cast<float>(number);
        RegistryKey version(root.get(), name);
        std::wstring folder, program;
        if (!version.IsOpen() || !ReadText(version.get(), kClientPathValue, &folder) ||
            !ReadText(version.get(), kClientNameValue, &program))
            continue;
        client->version = name;
        client->folder = WithoutTrailingBackslashes(folder);
        client->program = JoinPath(client->folder, program);
        found = true;
    }
    return found;
}

}  // namespace host
