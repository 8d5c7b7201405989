// Program file, client library, settings, data and server folders, then the registry
// key. Every step overwrites what an earlier run made, so running it again is harmless.
#include <windows.h>

#include <vector>

#include "host/clientlocation.h"
#include "host/console.h"
#include "host/hostlimits.h"
#include "host/install.h"
#include "host/paths.h"
#include "host/registrykey.h"
#include "host/text.h"

namespace host {

namespace {

// Sets up a client folder on this machine and registers it under a version. InstallClient first
// checks the version, folder, servers and settings text without touching the disk, so a mistyped
// argument leaves nothing behind. It then creates the folders, copies the two binaries, writes the
// settings and registers the folder last, so that on a first install the key appears only once the
// files it leads to are in place. A step that fails ends the run through Fail, and what earlier
// steps made stays there.
struct Server {
    std::wstring name;
    std::wstring folder;
};

// Returns the exit code as well as printing, so that a failed step can report and leave in one
// return statement.
int Fail(const std::wstring& text)
{
    PrintError(text);
    return kExitSetup;
}

// Digits with at most one point, above 0: a key name the browser's version search takes.
bool IsVersionName(const std::wstring& version)
{
    // "9.0" and "9" pass this scan. "9.0.1" fails at its second point, "." has no digit, and "0.0"
    // is turned down by the test for a number above 0.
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
    // Only the first "=" separates: "HUB=D:\hub" gives the name HUB and the folder D:\hub, and a
    // later "=" belongs to the folder. Without one, substr takes the whole text as the name, and
    // the folder becomes HUB under the servers folder of the install directory.
    size_t equals = given.find(L'=');
    server->name = given.substr(0, equals);
    std::wstring folder = equals == std::wstring::npos
                              ? JoinPath(JoinPath(directory, kClientServersFolder), server->name)
                              : given.substr(equals + 1);
    // The test for an empty name must come first, since front() and back() need at least one
    // character.
    bool bad = server->name.empty() || server->name.front() == L' ' || server->name.back() == L' ';
    for (wchar_t c : server->name)
        if (c < 0x20 || c == L'[' || c == L']' || c == L';' || c == L'\\')
            bad = true;
    if (bad) {
        *error = L"\"" + given + L"\" is no server name (use --server NAME or --server NAME=FOLDER)";
        return false;
    }
    // "HUB=" gives an empty folder, for which FullPath returns an empty string, so it is refused
    // below instead of falling back to the default folder.
    server->folder = FullPath(folder);
    if (server->folder.empty()) {
        *error = L"the folder of server " + server->name + L" is not a valid path: " + folder;
        return false;
    }
    return true;
}

bool CopyBeside(const std::wstring& source, const std::wstring& target, std::wstring* error)
{
    // When both paths are the same, ignoring case, the file is already in place and there is
    // nothing to copy.
    if (CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, source.c_str(), -1, target.c_str(), -1) == CSTR_EQUAL)
        return true;
    // FALSE lets the copy replace an existing target, which a repeated install relies on.
    if (CopyFileW(source.c_str(), target.c_str(), FALSE))
        return true;
    *error = L"cannot copy " + source + L" to " + target + L": " + SystemErrorText(GetLastError());
    return false;
}

// tamby.ini is read as ANSI text: every name and folder must have an ANSI form.
bool SettingsText(const std::wstring& dataFolder, const std::vector<Server>& servers, std::string* text,
                  std::wstring* error)
{
    std::wstring wide = L"[Tamby]\r\nDirectory=" + dataFolder + L"\r\n";
    if (!servers.empty()) {
        wide += L"[Servers]\r\n";
        for (const Server& server : servers)
            wide += server.name + L"=" + server.folder + L"\r\n";
    }
    // The text is converted as a whole, so a single character without an ANSI form refuses all of
    // it and no partial settings are written.
    if (WideToAnsi(wide, text))
        return true;
    *error = L"the settings hold a name or a folder that the ANSI code page cannot write";
    return false;
}

bool Register(const std::wstring& version, const std::wstring& folder, std::wstring* error)
{
    std::wstring keyName = std::wstring(kClientKey) + L"\\" + version;
    RegistryKey key(HKEY_LOCAL_MACHINE, keyName.c_str(), RegistryKey::ForWriting());
    LONG status = key.Status();
    // The size is in bytes and includes the terminating null that REG_SZ data should carry: a
    // value of 4 characters is stored as (4 + 1) * 2 = 10 bytes.
    auto set = [&key](const wchar_t* name, const std::wstring& value) {
        return RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    };
    // Each write runs only if everything before it succeeded, so status keeps the first error for
    // the message, be it from opening the key or from a value.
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
    if (!IsVersionName(arguments.version))
        return Fail(L"the version \"" + arguments.version + L"\" is not a number above 0 such as 9.0");
    std::wstring directory = FullPath(arguments.directory);
    if (directory.empty())
        return Fail(L"the folder \"" + arguments.directory + L"\" is not a valid path");
    std::wstring error;
    std::vector<Server> servers;
    for (const std::wstring& given : arguments.servers) {
        Server server;
        if (!ParseServer(given, directory, &server, &error))
            return Fail(error);
        servers.push_back(server);
    }

    std::wstring dataFolder = JoinPath(directory, kClientDataFolder);
    std::string settings;
    if (!SettingsText(dataFolder, servers, &settings, &error))
        return Fail(error);
    // The server folders were made full paths by ParseServer, so they may lie outside the install
    // directory; CreateFolders makes missing parents for them too.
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
    // By now the settings text is already converted, so only the file system can make this step
    // fail.
    if (!ReplaceFile(settingsFile, settings))
        return Fail(L"cannot write " + settingsFile + L": " + SystemErrorText(GetLastError()));
    if (!Register(arguments.version, directory, &error))
        return Fail(error);

    std::wstring report = L"installed the Tamby client, version " + arguments.version + L", in " + directory +
                          L"\n  program   " + program + L"\n  library   " + library + L"\n  settings  " +
                          settingsFile + L"\n  data      " + dataFolder + L"\n";
    for (const Server& server : servers)
        report += L"  server    " + server.name + L" = " + server.folder + L"\n";
    report += L"  registry  HKLM\\" + std::wstring(kClientKey) + L"\\" + arguments.version + L" (Path, Name)\n";
    Print(Stream::Out, report);

    // Looks up the client the way LoadImport does, after registering. If another version is found,
    // the install still counts as done and the user is only told which one will be used.
    InstalledClient found;
    if (FindInstalledClient(&found) && found.version != arguments.version)
        PrintError(L"note: version " + found.version + L" (" + found.folder +
                   L") is registered too and is the one the browser and the host use");
    return kExitOk;
}

}  // namespace host
