// tambymkdb OUT IN.json: writes one database or workspace file in the client library's
// format from the JSON of docs/database-json.md. Every error names its JSON path and exits
// non-zero; the output file is written whole or not at all.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "jsonmodel.h"
#include "tamby_version.h"
#include "tambylib/format/codepages.h"
#include "tambylib/writer/tambywriter.h"

namespace {

constexpr int kExitInput = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: tambymkdb OUT IN.json\n"
    "  writes OUT, a database or a workspace file of the Tamby client, from the JSON\n"
    "  description IN.json (UTF-8; its \"kind\" says which). OUT is written whole or not\n"
    "  at all: on any error an existing OUT stays as it was.\n"
    "usage: tambymkdb --version\n"
    "  prints the version.\n"
    "exit codes: 0 written, 1 the input is wrong or OUT cannot be written, 2 bad arguments\n";

// Messages go to a console as UTF-16, to a pipe or a file as UTF-8, so that Japanese
// names and system texts read right either way.
void Report(const std::string& utf8)
{
    std::string line = "tambymkdb: " + utf8 + "\n";
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    std::wstring wide;
    // GetConsoleMode fails for a pipe or a file, which is how a console is told apart. If the
    // conversion to UTF-16 fails, the message still goes out below as UTF-8 bytes.
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) &&
        tambyfmt::ToWide(CP_UTF8, 0, line.data(), line.size(), &wide)) {
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    fputs(line.c_str(), stderr);
}

// Returns the exit code so that main can report and leave in one statement.
int Usage(const std::string& problem)
{
    Report(problem);
    fputs(kUsage, stderr);
    return kExitUsage;
}

// Appends to bytes without clearing it, so the caller passes an empty string. On false,
// GetLastError tells the reason and bytes may hold the part read so far.
bool ReadWholeFile(const std::wstring& path, std::string* bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char chunk[65536];
    DWORD got = 0;
    bool ok = true;
    // A successful read of 0 bytes marks the end of the file, while a failed read clears ok. Both
    // end the loop, and ok tells them apart afterwards.
    while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr) != 0) && got > 0)
        bytes->append(chunk, got);
    // CloseHandle may change the thread's last error, so the read's error is kept across it for
    // Run to put into words.
    DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return ok;
}

// The first call returns the size needed with the terminator, the second the length without it. If
// either fails, the path comes back as given. The file need not exist, which matters for a new
// OUT.
std::wstring FullPath(const std::wstring& path)
{
    DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return path;
    std::vector<wchar_t> buffer(length + 1);
    DWORD written = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    // A result as large as the buffer means that the path did not fit, so the buffer holds nothing
    // usable.
    return written == 0 || written >= buffer.size() ? path : std::wstring(buffer.data(), written);
}

// Equal but for case, as the file system compares names.
bool SameName(const wchar_t* a, const wchar_t* b)
{
    // The length -1 marks both texts as null-terminated. The invariant locale keeps the result the
    // same whatever the user's language settings.
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}

// Compares full paths, so a relative and an absolute spelling of one file match, as do "a.json"
// and ".\A.JSON".
bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return SameName(FullPath(a).c_str(), FullPath(b).c_str());
}

bool EndsWithJson(const std::wstring& path)
{
    const std::wstring suffix = L".json";
    // The size test comes first because a path shorter than the suffix would put the pointer
    // before its start.
    return path.size() >= suffix.size() && SameName(path.c_str() + path.size() - suffix.size(), suffix.c_str());
}

// Where in the text a parse error lies, and what is there, in words of our own.
std::string DescribeSyntaxError(const std::string& text, size_t byte)
{
    // The parser counts from 1 and points at the byte it could not take.
    size_t at = byte > 0 ? byte - 1 : 0;
    size_t line = 1, column = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;  // a UTF-8 character counts once
        }
    }
    std::string where = "$: not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(column);
    if (at >= text.size())
        return where + ": the text ends before the JSON is complete";
    // Where char is signed, bytes from 0x80 up would be negative and be taken for control
    // characters; as unsigned they compare as intended.
    unsigned char c = static_cast<unsigned char>(text[at]);
    char shown[48];
    if (c >= 0x80)
        snprintf(shown, sizeof shown, "the byte 0x%02X (texts must be UTF-8)", c);
    else if (c < 0x20)
        snprintf(shown, sizeof shown, "the control character 0x%02X", c);
    else
        snprintf(shown, sizeof shown, "'%c'", c);
    return where + ": " + shown + " is not expected there";
}

// The whole document is parsed and turned into a model before the writer is called, so an error in
// the JSON leaves OUT untouched.
int Run(const std::wstring& out, const std::wstring& in)
{
    std::string text;
    if (!ReadWholeFile(in, &text)) {
        Report("cannot read " + tambyfmt::WideToUtf8(in) + ": " + tambywriter::SystemErrorText(GetLastError()));
        return kExitInput;
    }
    tambywriter::Error error;
    bool written = false;
    try {
        nlohmann::json document = nlohmann::json::parse(text);
        if (tambymkdb::KindOf(document) == tambymkdb::FileKind::kDatabase)
            written = tambywriter::WriteDatabase(out, tambymkdb::ReadDatabase(document), &error);
        else
            written = tambywriter::WriteWorkspace(out, tambymkdb::ReadWorkspace(document), &error);
    } catch (const nlohmann::json::parse_error& e) {
        Report(DescribeSyntaxError(text, e.byte));
        return kExitInput;
    } catch (const tambymkdb::InputError& e) {
        Report(e.what());
        return kExitInput;
    } catch (const std::exception& e) {
        // Takes what the two handlers above do not. They must stand before it, since both of their
        // types derive from std::exception.
        Report(std::string("$: ") + e.what());
        return kExitInput;
    }
    if (!written) {
        // The writer's path lacks the leading "$.", which is added here to match the reader's
        // messages. Without a path the message stands alone.
        Report(error.path.empty() ? error.message : "$." + error.path + ": " + error.message);
        return kExitInput;
    }
    return 0;
}

}  // namespace

int main()
{
    int count = 0;
    // The arguments come from the wide command line, so file names outside the ANSI code page
    // arrive intact.
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> words;
    // Starts at 1 to skip the program's name. If the split failed, words stays empty and the run
    // ends in the usage message.
    for (int i = 1; arguments && i < count; ++i)
        words.push_back(arguments[i]);
    if (arguments)
        LocalFree(arguments);
    // A help word counts at any position and before the number of arguments is checked.
    for (const std::wstring& word : words)
        if (word == L"--help" || word == L"-h" || word == L"/?") {
            fputs(kUsage, stdout);
            return 0;
        }
    if (words.size() == 1 && words[0] == L"--version") {
        fputs("tambymkdb " TAMBY_VERSION_TEXT "\n", stdout);
        return 0;
    }
    if (words.size() != 2)
        return Usage(words.size() < 2 ? "OUT and IN.json are both needed" : "more arguments than OUT and IN.json");
    const std::wstring& out = words[0];
    const std::wstring& in = words[1];
    if (SamePath(out, in))
        return Usage("OUT and IN.json are the same file; the JSON would be overwritten");
    // Catches arguments given in the wrong order before anything is opened. The hint about the
    // order is added only when IN does not end in .json, the sign of a swap.
    if (EndsWithJson(out))
        return Usage("OUT " + tambyfmt::WideToUtf8(out) + " is a .json file, which would be overwritten" +
                     (EndsWithJson(in) ? "" : " (OUT comes first, then IN.json)"));
    return Run(out, in);
}
