// Loading Corvane.dll and Tessik.dll from the host's own folder, or from the folder above
// it, where they lie in the package (bin/, the sample in bin/sample/).
#include "libraries.h"
#include "host/hostlimits.h"
#include "host/installer/clientlocation.h"
#include "host/paths.h"
#include "host/text.h"

namespace host {

namespace {

std::wstring LibraryPath(const wchar_t* name)
{
    std::wstring folder = ProgramFolder();
    std::wstring beside = JoinPath(folder, name);
    size_t slash = folder.find_last_of(L'\\');
    if (GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES || slash == std::wstring::npos)
        return beside;
    std::wstring above = JoinPath(folder.substr(0, slash), name);
    return GetFileAttributesW(above.c_str()) != INVALID_FILE_ATTRIBUTES ? above : beside;
}

}  // namespace

bool Module::Load(const std::wstring& path, std::wstring* error)
{
    path_ = path;
    std::string ansi;
    if (!WideToAnsi(path, &ansi)) {
        *error = L"cannot load " + path + L": the ANSI code page cannot hold its name";
        return false;
    }
    module_ = LoadLibraryA(ansi.c_str());
    if (module_)
        return true;
    *error = L"cannot load " + path + L": " + SystemErrorText(GetLastError());
    return false;
}

void* Module::Export(const char* name, std::wstring* error) const
{
    void* address = module_ ? reinterpret_cast<void*>(GetProcAddress(module_, name)) : nullptr;
    if (!address) {
        std::wstring wideName;
        for (const char* c = name; *c; ++c)
            wideName += static_cast<wchar_t>(static_cast<unsigned char>(*c));
        *error = path_ + L" does not export " + wideName;
    }
    return address;
}

bool LoadBrowser(BrowserLibrary* library, std::wstring* error)
{
    if (!library->corvane.Load(LibraryPath(kCorvaneLibrary), error))
        return false;
    return library->corvane.Bind("GetDBInfoFromDesktop", &library->getDBInfoFromDesktop, error);
}

bool LoadImport(ImportLibraries* libraries, std::wstring* error)
{
    InstalledClient client;
    if (!FindInstalledClient(&client)) {
        *error = L"no Tamby client is installed (HKLM\\" + std::wstring(kClientKey) +
                 L" has no version with Path and Name); run: sheethost install-client DIR";
        return false;
    }
    libraries->clientFolder = client.folder;
    if (!libraries->client.Load(JoinPath(client.folder, kClientLibrary), error))
        return false;
    if (!libraries->tessik.Load(LibraryPath(kTessikLibrary), error))
        return false;
    const Module& tessik = libraries->tessik;
    return tessik.Bind("MakeRangeFromView", &libraries->makeRangeFromView, error) &&
           tessik.Bind("GetViewEntry", &libraries->getViewEntry, error) &&
           tessik.Bind("TermTessik", &libraries->termTessik, error);
}

}  // namespace host
