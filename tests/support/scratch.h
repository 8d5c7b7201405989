// Scratch folders and whole-file reads and writes for tests.
#ifndef TESTS_SUPPORT_SCRATCH_H
#define TESTS_SUPPORT_SCRATCH_H

#include <string>

namespace support {

// A new, empty folder under %TEMP%\tamby-tests, unique per call; no trailing backslash.
// It is removed with everything in it when the process ends.
std::string ScratchDir(const char* tag);
// The running executable's path, and its folder (build/bin), no trailing backslash.
std::string ExePath();
std::string ExeDir();
bool WriteBytes(const std::string& path, const std::string& bytes);
// The whole file; empty when it cannot be read (see FileExists).
std::string ReadBytes(const std::string& path);
bool FileExists(const std::string& path);
// Deletes a folder and everything in it.
void RemoveTree(const std::string& dir);

}  // namespace support

#endif
