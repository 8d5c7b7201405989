// Console or byte stream: chosen per handle, since either may be redirected.
#include <windows.h>

#include <algorithm>

#include "console.h"
#include "hostlimits.h"
#include "text.h"

namespace host {

namespace {

// Console writes are split, as some consoles refuse very long ones.
constexpr size_t kConsoleChunk = 8192;

HANDLE HandleOf(Stream stream)
{
    return GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

// GetStdHandle gives null when the process has no such stream and INVALID_HANDLE_VALUE when it
// fails, so both are ruled out.
bool Usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

bool IsConsole(HANDLE handle)
{
    // GetConsoleMode succeeds only on a console handle; its failure marks a pipe or a file.
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

bool WriteBytes(HANDLE handle, const char* bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        DWORD written = 0;
        DWORD chunk = static_cast<DWORD>(std::min(size - done, kFileWriteChunk));
        // A write may take fewer bytes than it was given, so the loop goes on from what was taken;
        // zero bytes count as failure, or it would never end.
        if (!WriteFile(handle, bytes + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

bool WriteConsoleText(HANDLE handle, const wchar_t* text, size_t size)
{
    for (size_t done = 0; done < size;) {
        DWORD count = static_cast<DWORD>(std::min(kConsoleChunk, size - done));
        DWORD written = 0;
        if (!WriteConsoleW(handle, text + done, count, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

// Where the last whole character of UTF-8 text ends: back over at most three
// continuation bytes to the last character's start.
size_t WholeCharacters(const char* data, size_t size)
{
    size_t start = size;
    while (start > 0 && size - start < 3 && (static_cast<unsigned char>(data[start - 1]) & 0xC0) == 0x80)
        --start;
    // Nothing but continuation bytes, or no text: there is no start to cut at, so all of it counts
    // as whole.
    if (start == 0)
        return size;
    --start;
    unsigned char first = static_cast<unsigned char>(data[start]);
    // The first byte tells the length. For E3 81 82 E3 81 the last start is at 3 and needs three
    // bytes but has two, so 3 is returned and two bytes are left over.
    size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return size - start >= length ? size : start;
}

}  // namespace

ConsoleOutput::ConsoleOutput(Stream stream) : Output(kOutputBufferBytes), handle_(HandleOf(stream)), console_(false)
{
    console_ = Usable(handle_) && IsConsole(handle_);
}

ConsoleOutput::~ConsoleOutput()
{
    // Flushed here because Drain is virtual and this class's version is gone once the base
    // destructor runs. The flush can itself leave a cut character in carry_, so that is written
    // afterwards.
    Flush();
    if (!carry_.empty())
        WriteText(carry_.data(), carry_.size());
}

bool ConsoleOutput::Drain(const char* data, size_t size)
{
    // Without a usable stream the text is dropped and reported as written.
    if (!Usable(handle_))
        return true;
    if (!console_)
        return WriteBytes(handle_, data, size);
    const char* text = data;
    if (!carry_.empty()) {
        // The joined text gets its own buffer because carry_ is assigned again below while text is
        // still being read.
        joined_.assign(carry_);
        joined_.append(data, size);
        carry_.clear();
        text = joined_.data();
        size = joined_.size();
    }
    size_t whole = WholeCharacters(text, size);
    bool ok = WriteText(text, whole);
    carry_.assign(text + whole, size - whole);
    return ok;
}

bool ConsoleOutput::WriteText(const char* data, size_t size)
{
    if (size == 0)
        return true;
    return ToWide(data, size, CP_UTF8, &wide_) && WriteConsoleText(handle_, wide_.data(), wide_.size());
}

void Print(Stream stream, const std::wstring& text)
{
    // This writes at once, past the buffer of any ConsoleOutput on the same stream, so text still
    // held there comes out later.
    HANDLE handle = HandleOf(stream);
    if (!Usable(handle))
        return;
    if (IsConsole(handle)) {
        WriteConsoleText(handle, text.data(), text.size());
        return;
    }
    std::string utf8 = WideToUtf8(text);
    WriteBytes(handle, utf8.data(), utf8.size());
}

void PrintError(const std::wstring& text) { Print(Stream::Err, L"sheethost: " + text + L"\n"); }

}  // namespace host
