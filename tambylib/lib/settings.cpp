// tamby.ini: where it is, what it says, and UTF-8 <-> UTF-16 for its texts.
#include "settings.h"

#include <cerrno>
#include <cwchar>
#include <vector>

namespace tamby {

namespace {

// Finds the settings file, reads single values from it and builds the complete Settings for the
// run time. LoadSettings fixes the file's path first, because ReadSetting takes it from the
// Settings it is given, then places the data folder relative to the file's folder and parses the
// numbers.
constexpr DWORD kValueCapacity = 4096;

std::wstring FolderOf(const std::wstring& path)
{
    // The slash itself is dropped: C:\tamby.ini gives C:, and the code that appends a name puts
    // the backslash back.
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

std::wstring ModuleFolder()
{
    HMODULE self = nullptr;
    // Looking up an address inside this code finds the module it is linked into, even when that is
    // a DLL and not the program. The reference count is left unchanged, so no FreeLibrary is due.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ModuleFolder), &self);
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return L".";
        // A length equal to the buffer size means the path was cut off, so the buffer doubles,
        // from 260 to 520 and on, until the path fits.
        if (length < path.size())
            return FolderOf(std::wstring(path.data(), length));
        path.resize(path.size() * 2);
    }
}

std::wstring FullPath(const std::wstring& path)
{
    DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return path;
    std::vector<wchar_t> full(length);
    DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    // The first call counted the NUL and this one does not, so a result of length or more means
    // the path grew in between.
    return written == 0 || written >= length ? path : std::wstring(full.data(), written);
}

std::wstring SettingsPath()
{
    DWORD length = GetEnvironmentVariableW(L"TAMBY_INI", nullptr, 0);
    // The length includes the NUL, so 1 is a variable set to nothing and is treated like an unset
    // one.
    if (length > 1) {
        std::vector<wchar_t> value(length);
        DWORD written = GetEnvironmentVariableW(L"TAMBY_INI", value.data(), length);
        if (written > 0 && written < length)
            return FullPath(std::wstring(value.data(), written));
    }
    return ModuleFolder() + L"\\tamby.ini";
}

// A decimal or 0x-hexadecimal number; fallback for anything else.
DWORD ReadNumber(const Settings& settings, const wchar_t* name, DWORD fallback)
{
    std::wstring text;
    if (!ReadSetting(settings, L"Tamby", name, &text))
        return fallback;
    wchar_t* end = nullptr;
    errno = 0;
    unsigned long value = wcstoul(text.c_str(), &end, 0);
    while (end && (*end == L' ' || *end == L'\t'))
        ++end;
    // wcstoul sets errno on overflow but leaves it alone on success, hence the reset above. It
    // also accepts a minus sign, turning -1 into 0xFFFFFFFF, so that is refused here.
    if (errno != 0 || end == text.c_str() || (end && *end != 0) || text[0] == L'-')
        return fallback;
    return static_cast<DWORD>(value);
}

std::wstring TrimmedFolder(std::wstring folder)
{
    while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/') &&
           !(folder.size() == 3 && folder[1] == L':'))
        folder.pop_back();
    return folder;
}

}  // namespace

bool ReadSetting(const Settings& settings, const wchar_t* section, const std::wstring& name, std::wstring* value)
{
    std::vector<wchar_t> buffer(kValueCapacity);
    DWORD length = GetPrivateProfileStringW(section, name.c_str(), L"", buffer.data(), kValueCapacity,
                                            settings.iniPath.c_str());
    // A value that was cut off comes back as 4095 characters, so 4094 or more is refused rather
    // than used in part.
    if (length == 0 || length >= kValueCapacity - 2)
        return false;
    *value = std::wstring(buffer.data(), length);
    return true;
}

void LoadSettings(Settings* settings)
{
    Settings fresh;
    fresh.iniPath = SettingsPath();
    fresh.iniDir = FolderOf(fresh.iniPath);
    std::wstring directory;
    if (ReadSetting(fresh, L"Tamby", L"Directory", &directory))
        fresh.dataDir = TrimmedFolder(JoinPath(fresh.iniDir, directory));
    else
        fresh.dataDir = fresh.iniDir + L"\\data";
    fresh.dataDirUtf8 = WideToUtf8(fresh.dataDir);
    fresh.entriesPerRead = ReadNumber(fresh, L"EntriesPerRead", 0);
    fresh.failCall = ReadNumber(fresh, L"FailCall", 0);
    fresh.failAlloc = ReadNumber(fresh, L"FailAlloc", 0);
    DWORD status = ReadNumber(fresh, L"FailStatus", TAMBY_ERR_INJECTED);
    fresh.failStatus = status == 0 || status > 0xFFFF ? static_cast<STATUS>(TAMBY_ERR_INJECTED)
                                                      : static_cast<STATUS>(status);
    fresh.trustCallerMemory = ReadNumber(fresh, L"TrustCallerMemory", 0) == 1;
    *settings = fresh;
}

bool IsAbsolutePath(const std::wstring& path)
{
    // C:data and \data count as absolute too, so JoinPath does not put them under the folder.
    return (path.size() >= 2 && path[1] == L':') || (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& path)
{
    if (IsAbsolutePath(path) || folder.empty())
        return path;
    if (folder.back() == L'\\' || folder.back() == L'/')
        return folder + path;
    return folder + L"\\" + path;
}

}  // namespace tamby
