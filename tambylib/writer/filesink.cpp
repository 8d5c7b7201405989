// FileSink: temporary file, buffered writes, patches, rename on commit.
#include "filesink.h"

#include "tambylib/format/codepages.h"
#include "tambywriter.h"

namespace tambywriter {

namespace {

// Writes a file under a temporary name through a buffer and moves it over the target when Commit
// succeeds. The first failure is kept and makes later writes and patches fail, so Commit then
// deletes the temporary file. Position counts buffered bytes as well as those on disk.
constexpr size_t kBufferBytes = 1 << 20;

}  // namespace

std::string SystemErrorText(DWORD code)
{
    if (code == ERROR_PATH_NOT_FOUND)
        return "its folder does not exist";
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = length && text ? std::wstring(text, length) : L"error " + std::to_wstring(code);
    if (text)
        LocalFree(text);
    while (!wide.empty() &&
           (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' || wide.back() == L'.'))
        wide.pop_back();
    return tambyfmt::WideToUtf8(wide);
}

FileSink::~FileSink()
{
    // Reached with an open handle when Commit was never called; the partial file is then
    // discarded.
    if (file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
        DeleteFileW(temporary_.c_str());
    }
}

bool FileSink::Fail(const char* what)
{
    DWORD code = GetLastError();
    if (failure_.empty())
        failure_ = std::string(what) + " " + tambyfmt::WideToUtf8(target_) + ": " + SystemErrorText(code);
    return false;
}

bool FileSink::Open(const std::wstring& target, std::string* message)
{
    target_ = target;
    temporary_ = target + L".partial-" + std::to_wstring(GetCurrentProcessId());
    file_ = CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
        Fail("cannot write");
        *message = failure_;
        return false;
    }
    buffer_.reserve(kBufferBytes);
    return true;
}

bool FileSink::Flush()
{
    size_t done = 0;
    while (done < buffer_.size()) {
        DWORD written = 0;
        if (!WriteFile(file_, buffer_.data() + done, static_cast<DWORD>(buffer_.size() - done), &written, nullptr) ||
            written == 0)
            return Fail("cannot write");
        done += written;
    }
    buffer_.clear();
    return true;
}

bool FileSink::Write(const void* data, size_t size)
{
    if (!failure_.empty())
        return false;
    // Offsets are 32-bit, so the sum is made in 64 bits to see an overflow before position_ wraps.
    if (static_cast<ULONGLONG>(position_) + size > 0xFFFFFFFFULL) {
        failure_ = "the file would exceed 4 GiB";
        return false;
    }
    buffer_.append(static_cast<const char*>(data), size);
    position_ += static_cast<DWORD>(size);
    return buffer_.size() < kBufferBytes || Flush();
}

bool FileSink::Patch(DWORD offset, const void* data, size_t size)
{
    if (!failure_.empty() || !Flush())
        return false;
    LARGE_INTEGER at, end;
    at.QuadPart = offset;
    end.QuadPart = position_;
    DWORD written = 0;
    if (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) ||
        !WriteFile(file_, data, static_cast<DWORD>(size), &written, nullptr) || written != size ||
        !SetFilePointerEx(file_, end, nullptr, FILE_BEGIN))
        return Fail("cannot write");
    return true;
}

bool FileSink::Commit(std::string* message)
{
    bool ok = failure_.empty() && Flush();
    if (ok && !FlushFileBuffers(file_))
        ok = Fail("cannot write");
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    if (ok && !MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ok = Fail("cannot replace");
    }
    if (!ok) {
        DeleteFileW(temporary_.c_str());
        *message = failure_;
    }
    return ok;
}

}  // namespace tambywriter
