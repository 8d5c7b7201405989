// Program file, client library, settings, data and server folders, then the registry
// key. Every step overwrites what an earlier run made, so running it again is harmless.
#include <windows.h>

#include <vector>

#include "clientlocation.h"
#include "host/console.h"
#include "host/hostlimits.h"
#include "host/paths.h"
#include "host/registrykey.h"
#include "host/text.h"
#include "install.h"
#include "samples.h"

namespace host {

namespace {

// The client's program file (its settings file and keys: hostlimits.h).
constexpr const wchar_t* kClientProgram = L"tamby.exe";
constexpr const wchar_t* kClientServersFolder = L"servers";
// install-client over another folder names at most this many databases left behind.
constexpr size_t kMaxFilesListed = 20;
// Built beside sheethost.exe and installed as the client's program file.
constexpr const wchar_t* kClientProgramSource = L"tambyclient.exe";

struct Server {
    std::wstring name;
    std::wstring folder;
    std::wstring given;  // FOLDER of NAME=FOLDER, empty for the default
};

int Fail(const std::wstring& text)
{
    PrintError(text);
    return kExitSetup;
}

// Digits with at most one point, above 0: a key name the browser's version search takes.
bool IsVersionName(const std::wstring& version)
{
    bool point = false;
    bool digit = false;
    for (wchar_t c : version) {
        if (c == L'.' && !point)
            point = true;
        else if (c >= L'0' && c <= L'9')
            digit = true;
        else
            return false;
    }
    return digit && VersionNumber(version) > 0;
}

// NAME or NAME=FOLDER; a server name is a key of tamby.ini, so it holds no "=", "[",
// "]", ";" and no control character, and does not begin or end with a blank.
bool ParseServer(const std::wstring& given, const std::wstring& directory, Server* server, std::wstring* error)
{
    size_t equals = given.find(L'=');
    server->name = given.substr(0, equals);
    std::wstring folder = equals == std::wstring::npos
                              ? JoinPath(JoinPath(directory, kClientServersFolder), server->name)
                              : given.substr(equals + 1);
    bool bad = server->name.empty() || server->name.front() == L' ' || server->name.back() == L' ';
    for (wchar_t c : server->name)
        if (c < 0x20 || c == L'[' || c == L']' || c == L';' || c == L'\\')
            bad = true;
    if (bad) {
        *error = L"\"" + given + L"\" is no server name (use --server NAME or --server NAME=FOLDER)";
        return false;
    }
    if (equals != std::wstring::npos)
        server->given = folder;
    server->folder = FullPath(folder);
    if (server->folder.empty()) {
        *error = L"the folder of server " + server->name + L" is not a valid path: " + folder;
        return false;
    }
    return true;
}

// A note for a folder given relative to the current folder, which it was resolved against.
std::wstring FromCurrentFolder(const std::wstring& given)
{
    bool absolute = (given.size() >= 3 && given[1] == L':' && (given[2] == L'\\' || given[2] == L'/')) ||
                    given.compare(0, 2, L"\\\\") == 0;
    return absolute || given.empty() ? std::wstring()
                                     : L" (\"" + given + L"\" is relative: taken from the current folder)";
}

// Every file below folder, at most limit of them; count gets how many there are.
void ListFiles(const std::wstring& folder, size_t limit, std::vector<std::wstring>* files, size_t* count)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(JoinPath(folder, L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        std::wstring path = JoinPath(folder, name);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ListFiles(path, limit, files, count);
            continue;
        }
        if (files->size() < limit)
            files->push_back(path);
        ++*count;
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// The data and server folders that the settings of an installation in folder name.
std::vector<std::wstring> InstalledFolders(const std::wstring& folder)
{
    std::wstring settings = JoinPath(folder, kClientSettings);
    std::vector<wchar_t> buffer(32768);
    std::vector<std::wstring> folders;
    DWORD length = GetPrivateProfileStringW(kSettingsSection, kDataFolderKey, L"", buffer.data(),
                                            static_cast<DWORD>(buffer.size()), settings.c_str());
    folders.push_back(length ? std::wstring(buffer.data(), length) : JoinPath(folder, kClientDataFolder));
    length = GetPrivateProfileSectionW(kServersSection, buffer.data(), static_cast<DWORD>(buffer.size()),
                                       settings.c_str());
    for (const wchar_t* line = buffer.data(); line < buffer.data() + length && *line; line += lstrlenW(line) + 1) {
        const wchar_t* equals = wcschr(line, L'=');
        if (equals && equals[1])
            folders.push_back(equals + 1);
    }
    return folders;
}

// What an install over another folder under the same version leaves behind.
void TellAboutRepointing(const std::wstring& version, const std::wstring& old, const std::wstring& directory,
                         const std::vector<std::wstring>& newFolders)
{
    std::vector<std::wstring> files;
    size_t count = 0;
    for (const std::wstring& folder : InstalledFolders(WithoutTrailingBackslashes(old))) {
        bool kept = false;
        for (const std::wstring& used : newFolders)
            kept = kept || SamePath(FullPath(folder), used);
        if (!kept)
            ListFiles(folder, kMaxFilesListed, &files, &count);
    }
    std::wstring text = L"note: version " + version + L" was installed in " + old + L"; it now points to " + directory;
    if (count == 0) {
        PrintError(text + L" (no database was left in the old folders)");
        return;
    }
    text += L", so the databases of the old installation are no longer found:";
    for (const std::wstring& file : files)
        text += L"\n  " + file;
    if (count > files.size())
        text += L"\n  and " + std::to_wstring(count - files.size()) + L" more";
    text += L"\n  copy them into the new installation's folders, or install into " + old + L" again";
    PrintError(text);
}

bool CopyBeside(const std::wstring& source, const std::wstring& target, std::wstring* error)
{
    if (SamePath(source, target))
        return true;
    if (CopyFileW(source.c_str(), target.c_str(), FALSE))
        return true;
    *error = L"cannot copy " + source + L" to " + target + L": " + SystemErrorText(GetLastError());
    return false;
}

// tamby.ini is read as ANSI text: every name and folder must have an ANSI form.
bool SettingsText(const std::wstring& dataFolder, const std::vector<Server>& servers, std::string* text,
                  std::wstring* error)
{
    std::wstring wide = L"[" + std::wstring(kSettingsSection) + L"]\r\n" + kDataFolderKey + L"=" + dataFolder + L"\r\n";
    if (!servers.empty()) {
        wide += L"[" + std::wstring(kServersSection) + L"]\r\n";
        for (const Server& server : servers)
            wide += server.name + L"=" + server.folder + L"\r\n";
    }
    if (WideToAnsi(wide, text))
        return true;
    *error = L"the settings hold a name or a folder that the ANSI code page cannot write";
    return false;
}

// The version's key under HKLM.
std::wstring VersionKey(const std::wstring& version)
{
    return std::wstring(kClientKey) + L"\\" + version;
}

// The folder a version is registered for now.
bool RegisteredFolder(const std::wstring& version, std::wstring* folder)
{
    RegistryKey key(HKEY_LOCAL_MACHINE, VersionKey(version).c_str());
    return key.ReadText(kClientPathValue, folder);
}

bool Register(const std::wstring& version, const std::wstring& folder, std::wstring* error)
{
    std::wstring keyName = VersionKey(version);
    RegistryKey key(HKEY_LOCAL_MACHINE, keyName.c_str(), RegistryKey::ForWriting());
    LONG status = key.Status();
    auto set = [&key](const wchar_t* name, const std::wstring& value) {
        return RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    };
    if (status == ERROR_SUCCESS)
        status = set(kClientPathValue, folder);
    if (status == ERROR_SUCCESS)
        status = set(kClientNameValue, kClientProgram);
    if (status == ERROR_SUCCESS)
        return true;
    *error = L"cannot write the registry key HKLM\\" + keyName + L": " + SystemErrorText(status);
    return false;
}

}  // namespace

int InstallClient(const Arguments& arguments)
{
    if (!IsVersionName(arguments.version)) {
        PrintError(L"the version \"" + arguments.version + L"\" is not a number above 0 such as 9.0");
        return kExitUsage;
    }
    std::wstring directory = FullPath(arguments.directory);
    if (directory.empty())
        return Fail(L"the folder \"" + arguments.directory + L"\" is not a valid path");
    std::wstring error;
    Samples samples;
    std::vector<std::wstring> givenServers = arguments.servers;
    if (arguments.samples) {
        if (!ReadSamples(&samples, &error))
            return Fail(error);
        for (const std::wstring& name : samples.servers) {
            bool listed = false;
            for (const std::wstring& given : arguments.servers)
                listed = listed || lstrcmpiW(given.substr(0, given.find(L'=')).c_str(), name.c_str()) == 0;
            if (!listed)
                givenServers.push_back(name);
        }
    }
    std::vector<Server> servers;
    for (const std::wstring& given : givenServers) {
        Server server;
        if (!ParseServer(given, directory, &server, &error))
            return Fail(error);
        servers.push_back(server);
    }

    std::wstring dataFolder = JoinPath(directory, kClientDataFolder);
    std::string settings;
    if (!SettingsText(dataFolder, servers, &settings, &error))
        return Fail(error);
    std::vector<std::wstring> folders = {directory, dataFolder};
    for (const Server& server : servers)
        folders.push_back(server.folder);
    for (const std::wstring& folder : folders)
        if (!CreateFolders(folder))
            return Fail(L"cannot create the folder " + folder + L": " + SystemErrorText(GetLastError()));

    std::wstring programFolder = ProgramFolder();
    std::wstring program = JoinPath(directory, kClientProgram);
    std::wstring library = JoinPath(directory, kClientLibrary);
    std::wstring settingsFile = JoinPath(directory, kClientSettings);
    if (!CopyBeside(JoinPath(programFolder, kClientProgramSource), program, &error) ||
        !CopyBeside(JoinPath(programFolder, kClientLibrary), library, &error))
        return Fail(error);
    if (!ReplaceFile(settingsFile, settings))
        return Fail(L"cannot write " + settingsFile + L": " + SystemErrorText(GetLastError()));
    std::wstring oldFolder;
    bool repointed = RegisteredFolder(arguments.version, &oldFolder) && !SamePath(FullPath(oldFolder), directory);
    if (!Register(arguments.version, directory, &error))
        return Fail(error);

    std::wstring report = L"installed the Tamby client, version " + arguments.version + L", in " + directory +
                          FromCurrentFolder(arguments.directory) + L"\n  program   " + program + L"\n  library   " +
                          library + L"\n  settings  " + settingsFile + L"\n  data      " + dataFolder + L"\n";
    for (const Server& server : servers)
        report += L"  server    " + server.name + L" = " + server.folder + FromCurrentFolder(server.given) + L"\n";
    report += L"  registry  HKLM\\" + VersionKey(arguments.version) + L" (Path, Name)\n";
    Print(Stream::Out, report);
    std::wstring built;
    bool samplesBuilt = BuildSamples(samples, directory, &built, &error);
    Print(Stream::Out, built);
    if (!samplesBuilt)
        return Fail(error);
    if (repointed)
        TellAboutRepointing(arguments.version, oldFolder, directory,
                            std::vector<std::wstring>(folders.begin() + 1, folders.end()));

    InstalledClient found;
    if (FindInstalledClient(&found) && found.version != arguments.version)
        PrintError(L"note: version " + found.version + L" (" + found.folder +
                   L") is registered too and is the one the browser and the host use");
    return kExitOk;
}

}  // namespace host
