// Fixtures through the real builder, as outside users make them.
#include <windows.h>

#include <vector>

#include "fixture.h"
#include "process.h"
#include "scratch.h"

namespace support {

// Makes database files by writing the JSON next to the target and running the builder from the
// test's own directory; success needs a start, no timeout and exit code 0. The text helpers quote
// JSON strings and convert between code pages by way of UTF-16.
bool BuildDatabase(const std::string& out, const std::string& json, std::string* message)
{
    std::string input = out + ".json";
    if (!WriteBytes(input, json)) {
        if (message)
            *message = "cannot write " + input;
        return false;
    }
    std::string tool = ExeDir() + "\\tambymkdb.exe";
    ProgramResult run = RunProgram(Quote(tool) + " " + Quote(out) + " " + Quote(input));
    if (message)
        *message = run.out + run.err;
    // The input is removed after a failed run as well.
    DeleteFileA(input.c_str());
    return run.started && !run.timedOut && run.exitCode == 0;
}

static std::wstring ToWide(const std::string& text, UINT from)
{
    if (text.empty())
        return std::wstring();
    int wide = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(wide, L'\0');
    MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), &result[0], wide);
    return result;
}

static std::string Convert(const std::string& text, UINT from, UINT to)
{
    std::wstring wide = ToWide(text, from);
    if (wide.empty())
        return std::string();
    int size = static_cast<int>(wide.size());
    int bytes = WideCharToMultiByte(to, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string result(bytes, '\0');
    WideCharToMultiByte(to, 0, wide.data(), size, &result[0], bytes, nullptr, nullptr);
    return result;
}

std::string JsonText(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string Utf8ToAnsi(const std::string& utf8) { return Convert(utf8, CP_UTF8, CP_ACP); }
std::string AnsiToUtf8(const std::string& ansi) { return Convert(ansi, CP_ACP, CP_UTF8); }
std::wstring AnsiToWide(const std::string& ansi) { return ToWide(ansi, CP_ACP); }

}  // namespace support
