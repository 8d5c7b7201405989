// Where the installed client finds a database, its workspace file and its settings: the
// settings' data folder (relative to the settings' folder) and server folders, and the
// workspace setting, else desktop.dsk in the data folder.
#include "inputs.h"

#include <windows.h>

#include "host/hostlimits.h"
#include "host/installer/clientlocation.h"
#include "host/paths.h"
#include "host/text.h"

namespace host {

namespace {

const wchar_t kWorkspaceKey[] = L"DESKTOP";
const wchar_t kWorkspaceFile[] = L"desktop.dsk";

bool IsAbsolute(const std::wstring& path)
{
    return (path.size() >= 2 && path[1] == L':') || (!path.empty() && path[0] == L'\\');
}

std::wstring Setting(const std::wstring& settings, const wchar_t* section, const std::wstring& key)
{
    std::vector<wchar_t> buffer(32768);
    DWORD length = GetPrivateProfileStringW(section, key.c_str(), L"", buffer.data(),
                                            static_cast<DWORD>(buffer.size()), settings.c_str());
    return std::wstring(buffer.data(), length);
}

// folder beside the settings unless it is absolute; a full path.
std::wstring FromSettingsFolder(const std::wstring& settingsFolder, const std::wstring& folder)
{
    std::wstring joined = IsAbsolute(folder) ? folder : JoinPath(settingsFolder, folder);
    std::wstring full = FullPath(joined);
    return full.empty() ? joined : full;
}

}  // namespace

std::vector<RunInput> ImportInputs(const ImportRequest& request)
{
    InstalledClient client;
    if (!FindInstalledClient(&client))
        return {};
    std::wstring settings = JoinPath(client.folder, kClientSettings);
    std::vector<RunInput> inputs = {{L"the client's settings file", settings}};
    std::wstring dataSetting = Setting(settings, kSettingsSection, kDataFolderKey);
    std::wstring data = FromSettingsFolder(client.folder, dataSetting.empty() ? kClientDataFolder : dataSetting);
    std::wstring workspace = Setting(settings, kSettingsSection, kWorkspaceKey);
    inputs.push_back({L"the client's workspace file",
                      workspace.empty() ? JoinPath(data, kWorkspaceFile) : FromSettingsFolder(L".", workspace)});
    std::wstring file = AnsiToWide(request.file);
    std::wstring folder = data;
    if (!request.server.empty()) {
        std::wstring serverFolder = Setting(settings, kServersSection, AnsiToWide(request.server));
        folder = serverFolder.empty() ? std::wstring() : FromSettingsFolder(client.folder, serverFolder);
    }
    if (!folder.empty() && !file.empty())
        inputs.push_back({L"the database being imported", IsAbsolute(file) ? file : JoinPath(folder, file)});
    return inputs;
}

}  // namespace host
