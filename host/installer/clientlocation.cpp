// The browser takes a version key only when its number is above the best so far (the
// best kept as a 32-bit float) and takes the best before it reads the values; the host
// follows that, so both pick the same installation.
#include <windows.h>

#include <cwchar>

#include "clientlocation.h"
#include "host/hostlimits.h"
#include "host/paths.h"
#include "host/registrykey.h"

namespace host {

namespace {

constexpr DWORD kKeyNameSize = 256;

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
        if (!version.ReadText(kClientPathValue, &folder) || !version.ReadText(kClientNameValue, &program))
            continue;
        client->version = name;
        client->folder = WithoutTrailingBackslashes(folder);
        client->program = JoinPath(client->folder, program);
        found = true;
    }
    return found;
}

}  // namespace host
