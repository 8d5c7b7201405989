// Folders and files of the host: where it runs from, full paths, folder creation,
// whole-file writes that never leave a half-written file behind.
#ifndef HOST_PATHS_H
#define HOST_PATHS_H

#include <string>

namespace host {

// The folder of sheethost.exe, no trailing backslash.
std::wstring ProgramFolder();
// A full path without trailing backslash; empty when the path cannot be made full.
std::wstring FullPath(const std::wstring& path);
// The path without trailing backslashes, except the one of a drive root ("C:\\").
std::wstring WithoutTrailingBackslashes(std::wstring path);
// Paths equal but for case, as the file system compares them.
bool SamePath(const std::wstring& a, const std::wstring& b);
// Two names of one file: made full (kept as given where they cannot be), then compared
// as by SamePath.
bool SameFile(const std::wstring& a, const std::wstring& b);
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);
// Creates the folder and every missing parent; true when it exists afterwards.
bool CreateFolders(const std::wstring& folder);
// Writes beside the file, then moves over it: the old file stays whole on failure.
bool ReplaceFile(const std::wstring& path, const std::string& bytes);
// The system's text for an error code, in one line; a full disk says so in English.
std::wstring SystemErrorText(unsigned long code);

}  // namespace host

#endif
