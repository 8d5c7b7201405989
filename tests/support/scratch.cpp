// Scratch folders and whole-file access for tests.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "scratch.h"

namespace support {

namespace {

// The folders this process made, removed when it ends, so that runs do not fill the
// disk (a test suite makes over a gigabyte of them). TAMBY_KEEP_SCRATCH=1 keeps them
// for a look after a failure.
class MadeFolders {
public:
    ~MadeFolders()
    {
        const char* keep = getenv("TAMBY_KEEP_SCRATCH");
        if (keep && *keep && *keep != '0')
            return;
        for (const std::string& dir : dirs_)
            RemoveTree(dir);
    }
    void Add(const std::string& dir) { dirs_.push_back(dir); }

private:
    std::vector<std::string> dirs_;
};

MadeFolders& Made()
{
    static MadeFolders made;
    return made;
}

}  // namespace

std::string ScratchDir(const char* tag)
{
    static unsigned counter;
    char temp[MAX_PATH];
    DWORD length = GetTempPathA(sizeof temp, temp);
    std::string root = (length && length < sizeof temp) ? std::string(temp, length) : std::string(".\\");
    if (root.back() != '\\')
        root += '\\';
    root += "tamby-tests";
    CreateDirectoryA(root.c_str(), nullptr);
    char name[128];
    snprintf(name, sizeof name, "\\%s-%lu-%lu-%u", tag, GetCurrentProcessId(), GetTickCount(), ++counter);
    std::string dir = root + name;
    RemoveTree(dir);
    CreateDirectoryA(dir.c_str(), nullptr);
    Made().Add(dir);
    return dir;
}

std::string ExePath()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, length);
}

std::string ExeDir()
{
    std::string dir = ExePath();
    size_t slash = dir.find_last_of('\\');
    return slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    // Replaces an existing file. Sharing nothing makes this fail while another handle to the file
    // is open.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

std::string ReadBytes(const std::string& path)
{
    // Sharing for writing allows reading a file that is still open for writing elsewhere.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

bool FileExists(const std::string& path)
{
    // True for a folder as well.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RemoveTree(const std::string& dir)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // Following these two would lead back into this folder and up into its parent. The
            // continue still runs the loop's condition, so the search moves on.
            if (name == "." || name == "..")
                continue;
            std::string path = dir + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                // DeleteFileA refuses a read-only file.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &found));
        // Closed before the folder is removed, since an open search handle keeps the folder in
        // use.
        FindClose(search);
    }
    RemoveDirectoryA(dir.c_str());
}

}  // namespace support
