// Buffered sequential writing of one output file through a temporary file beside it:
// Commit renames it over the target, and a sink that is not committed deletes it.
#ifndef TAMBYLIB_WRITER_FILESINK_H
#define TAMBYLIB_WRITER_FILESINK_H

#include <windows.h>

#include <string>

namespace tambywriter {

class FileSink {
public:
    FileSink() = default;
    ~FileSink();
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool Open(const std::wstring& target, std::string* message);
    bool Write(const void* data, size_t size);
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
    // Overwrites bytes already written (the sink's position stays at the end).
    bool Patch(DWORD offset, const void* data, size_t size);
    DWORD Position() const { return position_; }
    bool Commit(std::string* message);
    const std::string& Failure() const { return failure_; }

private:
    bool Flush();
    // Keeps the first failure: what could not be done to the target, and why.
    bool Fail(const char* what);

    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::wstring target_;
    std::wstring temporary_;
    std::string buffer_;
    DWORD position_ = 0;
    std::string failure_;
};

}  // namespace tambywriter

#endif
