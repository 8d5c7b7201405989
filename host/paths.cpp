// Path helpers on the wide API, so that names outside the ANSI code page still work.
#include <windows.h>

#include <vector>

#include "output.h"
#include "paths.h"

namespace host {

// Builds and normalizes paths, creates folders and replaces files for the rest of the host.
// FullPath ends in the trimming done here, so its results have one form that JoinPath can extend
// and CreateFolders can split at the last backslash. "C:\data\" becomes "C:\data", while "C:\"
// keeps its backslash, since "C:" alone would mean the current folder of that drive. Failures come
// back as an empty string or false.
std::wstring WithoutTrailingBackslashes(std::wstring path)
{
    while (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    if (path.size() == 3 && path[1] == L':')
        return path;
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    return path;
}

std::wstring ProgramFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return L".";
        // A result equal to the buffer size means the path was cut off, so the buffer is doubled
        // and the call repeated; a shorter one is complete.
        if (length < buffer.size()) {
            std::wstring path(buffer.data(), length);
            size_t slash = path.find_last_of(L'\\');
            return slash == std::wstring::npos ? L"." : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring FullPath(const std::wstring& path)
{
    if (path.empty())
        return std::wstring();
    // With no buffer the call returns the size needed, including the terminating null; the second
    // call returns the length without it.
    DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return std::wstring();
    std::vector<wchar_t> buffer(length + 1);
    DWORD written = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    // The path can need more room than first measured, for instance if the current folder changed
    // between the calls; the buffer then holds no usable path.
    if (written == 0 || written >= buffer.size())
        return std::wstring();
    return WithoutTrailingBackslashes(std::wstring(buffer.data(), written));
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_EQUAL;
}

bool SameFile(const std::wstring& a, const std::wstring& b)
{
    std::wstring fullA = FullPath(a), fullB = FullPath(b);
    return SamePath(fullA.empty() ? a : fullA, fullB.empty() ? b : fullB);
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name)
{
    // Avoids a doubled backslash after a drive root: "C:\" and "x" give "C:\x".
    if (!folder.empty() && folder.back() == L'\\')
        return folder + name;
    return folder + L"\\" + name;
}

bool CreateFolders(const std::wstring& folder)
{
    DWORD attributes = GetFileAttributesW(folder.c_str());
    // A file of that name already there counts as failure, since no folder can be made in its
    // place.
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    size_t slash = folder.find_last_of(L'\\');
    if (slash != std::wstring::npos && slash > 0) {
        std::wstring parent = folder.substr(0, slash);
        // A drive ("C:") or a share root has no parent to make.
        if (parent.size() > 2 && !CreateFolders(parent))
            return false;
    }
    if (CreateDirectoryW(folder.c_str(), nullptr))
        return true;
    // Creation also fails if something else made the folder since the first check; that still
    // counts as success.
    attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ReplaceFile(const std::wstring& path, const std::string& bytes)
{
    FileOutput file(path);
    // The write needs no check of its own: a failure is remembered and makes Commit return false.
    file.Write(bytes);
    return file.Commit();
}

std::wstring SystemErrorText(unsigned long code)
{
    // Said the same way however the failing call words it, in every language.
    if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL)
        return L"the disk is full";
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring result = length && text ? std::wstring(text, length) : L"error " + std::to_wstring(code);
    if (text)
        LocalFree(text);
    while (!result.empty() && (result.back() == L'\n' || result.back() == L'\r' || result.back() == L' ' ||
                               result.back() == L'.'))
        result.pop_back();
    return result;
}

}  // namespace host
