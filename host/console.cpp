// Console or byte stream: chosen per handle, since either may be redirected.
#include <windows.h>

#include <algorithm>

#include "host/console.h"
#include "host/hostlimits.h"
#include "host/text.h"

namespace host {

namespace {

// Console writes are split, as some consoles refuse very long ones.
constexpr size_t kConsoleChunk = 8192;

HANDLE HandleOf(Stream stream)
{
    return GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool Usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

bool WriteBytes(HANDLE handle, const char* bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        DWORD written = 0;
        DWORD chunk = static_cast<DWORD>(std::min(size - done, kFileWriteChunk));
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

// Where the last whole character of the text ends.
size_t WholeCharacters(const char* data, size_t size, Encoding encoding)
{
    if (encoding == Encoding::Ansi) {
        // A character starts after any byte that cannot lead one; from there the bytes
        // that could lead pair up, so an odd run of them at the end ends in a lone lead.
        const bool* lead = AnsiLeadBytes();
        size_t run = 0;
        while (run < size && lead[static_cast<unsigned char>(data[size - 1 - run])])
            ++run;
        return run % 2 == 1 ? size - 1 : size;
    }
    // UTF-8: back over at most three continuation bytes to the last character's start.
    size_t start = size;
    while (start > 0 && size - start < 3 && (static_cast<unsigned char>(data[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return size;
    --start;
    unsigned char first = static_cast<unsigned char>(data[start]);
    size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return size - start >= length ? size : start;
}

}  // namespace

ConsoleOutput::ConsoleOutput(Stream stream, Encoding encoding)
    : Output(kOutputBufferBytes), handle_(HandleOf(stream)), console_(false), encoding_(encoding)
{
    console_ = Usable(handle_) && IsConsole(handle_);
}

ConsoleOutput::~ConsoleOutput()
{
    Flush();
    if (!carry_.empty())
        WriteText(carry_.data(), carry_.size());
}

bool ConsoleOutput::Drain(const char* data, size_t size)
{
    if (!Usable(handle_))
        return true;
    // UTF-8 to a byte stream goes as it is.
    if (!console_ && encoding_ == Encoding::Utf8)
        return WriteBytes(handle_, data, size);
    const char* text = data;
    if (!carry_.empty()) {
        joined_.assign(carry_);
        joined_.append(data, size);
        carry_.clear();
        text = joined_.data();
        size = joined_.size();
    }
    size_t whole = WholeCharacters(text, size, encoding_);
    bool ok = WriteText(text, whole);
    carry_.assign(text + whole, size - whole);
    return ok;
}

bool ConsoleOutput::WriteText(const char* data, size_t size)
{
    if (size == 0)
        return true;
    UINT codePage = encoding_ == Encoding::Ansi ? CP_ACP : CP_UTF8;
    if (!ToWide(data, size, codePage, &wide_))
        return false;
    if (console_)
        return WriteConsoleText(handle_, wide_.data(), wide_.size());
    if (!WideToUtf8(wide_.data(), wide_.size(), &utf8_))
        return false;
    return WriteBytes(handle_, utf8_.data(), utf8_.size());
}

void Print(Stream stream, const std::wstring& text)
{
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

void PrintAnsi(Stream stream, const std::string& ansi) { Print(stream, AnsiToWide(ansi)); }

void PrintUtf8(Stream stream, const std::string& utf8)
{
    HANDLE handle = HandleOf(stream);
    if (!Usable(handle))
        return;
    if (IsConsole(handle))
        Print(stream, Utf8ToWide(utf8));
    else
        WriteBytes(handle, utf8.data(), utf8.size());
}

void PrintError(const std::wstring& text) { Print(Stream::Err, L"sheethost: " + text + L"\n"); }

}  // namespace host
