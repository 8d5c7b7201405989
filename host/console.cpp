// Console or byte stream: chosen per handle at every write, since either may be redirected.
#include <windows.h>

#include <algorithm>

#include "host/console.h"
#include "host/text.h"

namespace host {

namespace {

// Console writes are split, as some consoles refuse very long ones.
constexpr size_t kConsoleChunk = 8192;

HANDLE HandleOf(Stream stream)
{
    return GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

void WriteBytes(HANDLE handle, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
            written == 0)
            return;
        done += written;
    }
}

void WriteConsoleText(HANDLE handle, const std::wstring& text)
{
    for (size_t done = 0; done < text.size();) {
        DWORD count = static_cast<DWORD>(std::min(kConsoleChunk, text.size() - done));
        DWORD written = 0;
        if (!WriteConsoleW(handle, text.data() + done, count, &written, nullptr) || written == 0)
            return;
        done += written;
    }
}

}  // namespace

void Print(Stream stream, const std::wstring& text)
{
    HANDLE handle = HandleOf(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return;
    if (IsConsole(handle))
        WriteConsoleText(handle, text);
    else
        WriteBytes(handle, WideToUtf8(text));
}

void PrintAnsi(Stream stream, const std::string& ansi) { Print(stream, AnsiToWide(ansi)); }

void PrintUtf8(Stream stream, const std::string& utf8)
{
    HANDLE handle = HandleOf(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return;
    if (IsConsole(handle))
        WriteConsoleText(handle, Utf8ToWide(utf8));
    else
        WriteBytes(handle, utf8);
}

void PrintError(const std::wstring& text) { Print(Stream::Err, L"sheethost: " + text + L"\n"); }

}  // namespace host
