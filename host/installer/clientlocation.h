// Where the installed Tamby client is: the same search the browser makes, over the
// version keys of HKLM Software\Pivra\Tamby.
#ifndef HOST_CLIENTLOCATION_H
#define HOST_CLIENTLOCATION_H

#include <string>

namespace host {

struct InstalledClient {
    std::wstring version;  // the key name, e.g. 9.0
    std::wstring folder;   // its Path value, no trailing backslash
    std::wstring program;  // folder and its Name value
};

// False when no version key with both values is found.
bool FindInstalledClient(InstalledClient* client);

// The number a version key stands for, read as a decimal reader does: leading blanks,
// then the longest decimal prefix; 0 when there is none.
double VersionNumber(const std::wstring& name);

}  // namespace host

#endif
