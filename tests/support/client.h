// A client installation for tests: folder, program file, TAMBYLIB.dll, tamby.ini, data
// folder, and (on request) the registry keys through which Corvane finds it.
#ifndef TESTS_SUPPORT_CLIENT_H
#define TESTS_SUPPORT_CLIENT_H

#include <windows.h>

#include <string>

namespace support {

struct TestClient {
    std::string dir;      // client folder, no trailing backslash
    std::string program;  // dir\tamby.exe
    std::string ini;      // dir\tamby.ini
    std::string dataDir;  // dir\data
};

// Creates the folder under a new scratch folder. iniExtra is appended to tamby.ini
// after "[Tamby]\r\nDirectory=<dataDir>\r\n" (CP932 text, CR LF lines), e.g.
// "EntriesPerRead=3\r\n[Servers]\r\nsrv01=C:\\srv\r\n". copyLibrary 0 leaves out
// TAMBYLIB.dll. The registry is not touched.
bool CreateClient(TestClient* client, const char* tag, const std::string& iniExtra = std::string(),
                  bool copyLibrary = true);
// Rewrites tamby.ini with the given extra settings.
bool WriteClientSettings(const TestClient& client, const std::string& iniExtra);

// HKLM Software\Pivra\Tamby\<version>: Path = client dir, Name = tamby.exe.
bool RegisterClient(const TestClient& client, const char* version = "9.0");
// Removes HKLM Software\Pivra\Tamby and SOFTWARE\Pivra\Components.
bool UnregisterClients();

// Makes the TAMBYLIB loaded in this process read this client's tamby.ini (TAMBY_INI).
void UseClientSettings(const TestClient& client);

// A fresh client, the only one registered, whose settings this process uses and whose
// TAMBYLIB.dll the test holds loaded, so that the library's counters outlive every
// unload by the code under test. ReleaseHeldClient undoes it (library may be null).
bool InstallHeldClient(TestClient* client, HMODULE* library, const char* tag);
void ReleaseHeldClient(HMODULE* library);

extern const char* const kTambyKey;       // "Software\\Pivra\\Tamby"
extern const char* const kComponentsKey;  // "SOFTWARE\\Pivra\\Components"

}  // namespace support

#endif
