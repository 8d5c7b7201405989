// tambymkdb OUT IN.json: writes one database or workspace file in the client library's
// format from the JSON of docs/database-json.md. Every error names its JSON path and exits
// non-zero; the output file is written whole or not at all.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "format/codepages.h"
#include "jsonmodel.h"
#include "tamby_version.h"
#include "tambywriter.h"

namespace {

constexpr int kExitInput = 1;
constexpr int kExitUsage = 2;

// Messages go out in the system code page, as any console program's.
void Report(const std::string& utf8)
{
    std::wstring wide;
    tambyfmt::ToWide(CP_UTF8, 0, utf8.data(), utf8.size(), &wide);
    fputs(("tambymkdb: " + tambyfmt::WideToAnsi(wide) + "\n").c_str(), stderr);
}

bool ReadWholeFile(const std::wstring& path, std::string* bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char chunk[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr) != 0) && got > 0)
        bytes->append(chunk, got);
    CloseHandle(file);
    return ok;
}

int Run(const std::wstring& out, const std::wstring& in)
{
    std::string text;
    if (!ReadWholeFile(in, &text)) {
        Report("cannot read " + tambyfmt::WideToUtf8(in));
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
        Report("$: not valid JSON: " + std::string(e.what()));
        return kExitInput;
    } catch (const tambymkdb::InputError& e) {
        Report(e.what());
        return kExitInput;
    } catch (const std::exception& e) {
        Report(std::string("$: ") + e.what());
        return kExitInput;
    }
    if (!written) {
        Report(error.path.empty() ? error.message : "$." + error.path + ": " + error.message);
        return kExitInput;
    }
    return 0;
}

}  // namespace

int main()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments && count == 2 && lstrcmpW(arguments[1], L"--version") == 0) {
        LocalFree(arguments);
        fputs("tambymkdb " TAMBY_VERSION_TEXT "\n", stdout);
        return 0;
    }
    if (!arguments || count != 3) {
        Report("usage: tambymkdb OUT IN.json, or tambymkdb --version");
        if (arguments)
            LocalFree(arguments);
        return kExitUsage;
    }
    std::wstring out = arguments[1], in = arguments[2];
    LocalFree(arguments);
    return Run(out, in);
}
