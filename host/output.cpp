// The buffer, and the string and file destinations.
#include <windows.h>

#include <algorithm>
#include <string>

#include "hostlimits.h"
#include "output.h"

namespace host {

// Collects small writes in a fixed buffer and passes them to Drain, which each destination
// implements. A failure is remembered in failed_, so writers need not check each call and can ask
// once at the end. FileOutput builds on this: Commit learns from Flush whether everything arrived
// before it moves the file. The capacity must be above 0, since Put and Repeat count on room after
// a Spill.
Output::Output(size_t capacity) : buffer_(capacity) {}

void Output::Spill()
{
    if (!failed_ && used_ > 0 && !Drain(buffer_.data(), used_))
        failed_ = true;
    // Emptied even after a failure, so that later writes still find room and are simply dropped.
    used_ = 0;
}

bool Output::Flush()
{
    Spill();
    return !failed_;
}

// Called when size exceeds the free room. With a buffer of 8 holding 5, a write of 20 fills 3,
// spills 8 and drains the other 17 directly; a write of 10 leaves 7 in the buffer.
void Output::WriteLong(const char* data, size_t size)
{
    // Fill the buffer, hand it on, and pass whole buffers' worth straight through.
    size_t room = buffer_.size() - used_;
    memcpy(buffer_.data() + used_, data, room);
    used_ += room;
    data += room;
    size -= room;
    Spill();
    if (size >= buffer_.size()) {
        if (!failed_ && !Drain(data, size))
            failed_ = true;
        return;
    }
    memcpy(buffer_.data(), data, size);
    used_ = size;
}

void Output::Repeat(char c, size_t count)
{
    while (count > 0) {
        if (used_ == buffer_.size())
            Spill();
        size_t step = std::min(count, buffer_.size() - used_);
        memset(buffer_.data() + used_, c, step);
        used_ += step;
        count -= step;
    }
}

StringOutput::StringOutput(std::string* target) : Output(kOutputBufferBytes), target_(target) {}

bool StringOutput::Drain(const char* data, size_t size)
{
    target_->append(data, size);
    return true;
}

// Names tried for a temporary file before giving up.
static const unsigned kTemporaryNameAttempts = 100;

// A new file beside path that no one else uses: path + ".new", or with a number before
// ".new" when that name is taken; never an existing file.
static HANDLE CreateTemporary(const std::wstring& path, std::wstring* temporary, DWORD* error)
{
    for (unsigned attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        *temporary = path + (attempt == 0 ? std::wstring() : L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                                                  std::to_wstring(attempt)) + L".new";
        HANDLE file = CreateFileW(temporary->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        *error = GetLastError();
        if (*error != ERROR_FILE_EXISTS && *error != ERROR_ALREADY_EXISTS)
            break;
    }
    temporary->clear();
    return INVALID_HANDLE_VALUE;
}

FileOutput::FileOutput(const std::wstring& path) : Output(kOutputBufferBytes), path_(path)
{
    file_ = CreateTemporary(path, &temporary_, &error_);
}

FileOutput::~FileOutput() { Discard(); }

bool FileOutput::IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }

bool FileOutput::Drain(const char* data, size_t size)
{
    if (!IsOpen())
        return false;
    while (size > 0) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, kFileWriteChunk));
        DWORD written = 0;
        if (!WriteFile(file_, data, chunk, &written, nullptr)) {
            error_ = GetLastError();
            return false;
        }
        // A write that takes fewer bytes without failing found the disk full.
        if (written != chunk) {
            error_ = ERROR_DISK_FULL;
            return false;
        }
        data += chunk;
        size -= chunk;
    }
    return true;
}

bool FileOutput::Commit()
{
    if (!IsOpen()) {
        SetLastError(error_);
        return false;
    }
    bool ok = Flush();
    if (!ok && error_ == ERROR_SUCCESS)
        error_ = ERROR_WRITE_FAULT;
    // A file system that takes writes into its cache (a share, a quota) may only find
    // the disk full when the file reaches it.
    if (ok && !FlushFileBuffers(file_)) {
        ok = false;
        error_ = GetLastError();
    }
    HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(file) && ok) {
        ok = false;
        error_ = GetLastError();
    }
    if (ok && !MoveFileExW(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ok = false;
        error_ = GetLastError();
    }
    if (!ok)
        DeleteFileW(temporary_.c_str());
    SetLastError(ok ? ERROR_SUCCESS : error_);
    return ok;
}

void FileOutput::Discard()
{
    if (!IsOpen())
        return;
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    DeleteFileW(temporary_.c_str());
}

}  // namespace host
