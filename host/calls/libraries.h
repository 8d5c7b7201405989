// The two libraries as a spreadsheet host loads them: LoadLibraryA and GetProcAddress
// by their undecorated export names. For an import the installed client's TAMBYLIB.dll
// is loaded first, by full path, so that Tessik's import binds to it and the library
// reads that client's tamby.ini.
#ifndef HOST_LIBRARIES_H
#define HOST_LIBRARIES_H

#include <windows.h>

#include <string>

#include "include/corvane_tessik.h"

namespace host {

// A loaded module, freed when the holder goes.
class Module {
public:
    Module() = default;
    ~Module()
    {
        if (module_)
            FreeLibrary(module_);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    bool Load(const std::wstring& path, std::wstring* error);
    HMODULE Handle() const { return module_; }
    // The export as a pointer of its own type; false with error set when it is missing.
    template <typename Proc>
    bool Bind(const char* name, Proc* proc, std::wstring* error) const
    {
        void* address = Export(name, error);
        *proc = reinterpret_cast<Proc>(address);
        return address != nullptr;
    }

private:
    void* Export(const char* name, std::wstring* error) const;

    HMODULE module_ = nullptr;
    std::wstring path_;
};

struct BrowserLibrary {
    Module corvane;
    GetDBInfoFromDesktopProc getDBInfoFromDesktop = nullptr;
};

// Members are released in reverse order: Tessik before the client library.
struct ImportLibraries {
    Module client;
    Module tessik;
    std::wstring clientFolder;
    MakeRangeFromViewProc makeRangeFromView = nullptr;
    GetViewEntryProc getViewEntry = nullptr;
    TermTessikProc termTessik = nullptr;
};

bool LoadBrowser(BrowserLibrary* library, std::wstring* error);
bool LoadImport(ImportLibraries* libraries, std::wstring* error);

}  // namespace host

#endif
