// Client installations in the test prefix.
#include <windows.h>

#include "client.h"
#include "registry.h"
#include "scratch.h"

namespace support {

// Builds a client installation on disk, makes it known through the registry and points this
// process at its settings. CreateClient only touches files; RegisterClient and UseClientSettings
// are separate steps, so a test can leave one out. InstallHeldClient does all of them in order and
// loads the library last, and ReleaseHeldClient removes the registration and that one library
// reference.
const char* const kTambyKey = "Software\\Pivra\\Tamby";
const char* const kComponentsKey = "SOFTWARE\\Pivra\\Components";

// Replaces the whole file, so extra settings from an earlier call are gone unless they are passed
// again.
bool WriteClientSettings(const TestClient& client, const std::string& iniExtra)
{
    return WriteBytes(client.ini, "[Tamby]\r\nDirectory=" + client.dataDir + "\r\n" + iniExtra);
}

bool CreateClient(TestClient* client, const char* tag, const std::string& iniExtra, bool copyLibrary)
{
    std::string root = ScratchDir(tag);
    client->dir = root + "\\client";
    client->program = client->dir + "\\tamby.exe";
    client->ini = client->dir + "\\tamby.ini";
    client->dataDir = client->dir + "\\data";
    // The client folder comes first because CreateDirectoryA makes one level at a time. It also
    // fails on an existing folder, so the scratch folder must not contain a client yet.
    if (!CreateDirectoryA(client->dir.c_str(), nullptr) || !CreateDirectoryA(client->dataDir.c_str(), nullptr))
        return false;
    if (!WriteBytes(client->program, "MZ test client program"))
        return false;
    if (copyLibrary) {
        std::string library = ExeDir() + "\\TAMBYLIB.dll";
        if (!CopyFileA(library.c_str(), (client->dir + "\\TAMBYLIB.dll").c_str(), FALSE))
            return false;
    }
    return WriteClientSettings(*client, iniExtra);
}

bool RegisterClient(const TestClient& client, const char* version)
{
    std::string key = std::string(kTambyKey) + "\\" + version;
    return SetRegistryText(HKEY_LOCAL_MACHINE, key, "Path", client.dir) &&
           SetRegistryText(HKEY_LOCAL_MACHINE, key, "Name", "tamby.exe");
}

bool UnregisterClients()
{
    // Both deletions run before the results are combined; joined directly with &&, a failure of
    // the first would leave the components key in place.
    bool tamby = DeleteRegistryTree(HKEY_LOCAL_MACHINE, kTambyKey);
    bool components = DeleteRegistryTree(HKEY_LOCAL_MACHINE, kComponentsKey);
    return tamby && components;
}

void UseClientSettings(const TestClient& client)
{
    // Applies to the whole process and stays until another client is chosen; ReleaseHeldClient
    // does not clear it.
    SetEnvironmentVariableA("TAMBY_INI", client.ini.c_str());
}

bool InstallHeldClient(TestClient* client, HMODULE* library, const char* tag)
{
    UnregisterClients();
    if (!CreateClient(client, tag) || !RegisterClient(*client))
        return false;
    UseClientSettings(*client);
    *library = LoadLibraryA((client->dir + "\\TAMBYLIB.dll").c_str());
    return *library != nullptr;
}

void ReleaseHeldClient(HMODULE* library)
{
    UnregisterClients();
    if (*library)
        FreeLibrary(*library);
    *library = nullptr;
}

}  // namespace support
