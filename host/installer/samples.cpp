// Manifest lines: "server NAME" and "file JSON TARGET"; "#" begins a comment. A target
// stays inside the client folder. tambymkdb.exe lies beside sheethost.exe.
#include <windows.h>

#include <sstream>

#include "host/hostlimits.h"
#include "host/paths.h"
#include "host/text.h"
#include "samples.h"

namespace host {

namespace {

// install-client --samples reads a manifest of at most this many bytes.
constexpr long long kMaxManifestBytes = 64 * 1024;

const wchar_t kSamplesFolder[] = L"samples";
const wchar_t kManifest[] = L"manifest.txt";
const wchar_t kDatabaseBuilder[] = L"tambymkdb.exe";

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring ParentOf(const std::wstring& path)
{
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// A relative path of plain names: no drive, no root, no "." or ".." part.
bool StaysInside(const std::wstring& path)
{
    if (path.empty() || path.find(L':') != std::wstring::npos || path[0] == L'\\' || path[0] == L'/')
        return false;
    std::wstringstream parts(path);
    std::wstring part;
    while (std::getline(parts, part, L'\\'))
        if (part.empty() || part == L"." || part == L"..")
            return false;
    return path.find(L'/') == std::wstring::npos;
}

bool ReadText(const std::wstring& path, std::string* text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size = {};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < kMaxManifestBytes;
    DWORD read = 0;
    if (ok) {
        text->resize(static_cast<size_t>(size.QuadPart));
        ok = text->empty() || (ReadFile(file, &(*text)[0], static_cast<DWORD>(text->size()), &read, nullptr) &&
                               read == text->size());
    }
    CloseHandle(file);
    return ok;
}

bool Parse(const std::string& text, Samples* samples, std::wstring* error)
{
    std::istringstream lines(text);
    std::string line;
    for (unsigned number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string kind, first, second, more;
        words >> kind >> first >> second >> more;
        std::wstring where = L"samples\\manifest.txt, line " + std::to_wstring(number) + L": ";
        if (kind.empty())
            continue;
        if (kind == "server" && !first.empty() && second.empty()) {
            samples->servers.push_back(AnsiToWide(first));
            continue;
        }
        if (kind != "file" || second.empty() || !more.empty()) {
            *error = where + L"neither \"server NAME\" nor \"file JSON TARGET\"";
            return false;
        }
        SampleFile file{JoinPath(samples->folder, AnsiToWide(first)), AnsiToWide(second)};
        if (!StaysInside(AnsiToWide(first)) || !StaysInside(file.target)) {
            *error = where + L"the paths must be relative and stay inside their folders";
            return false;
        }
        samples->files.push_back(file);
    }
    return true;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// tambymkdb OUT JSON, with this process's standard handles; its exit code into code.
bool RunBuilder(const std::wstring& out, const std::wstring& json, DWORD* code, std::wstring* error)
{
    std::wstring program = JoinPath(ProgramFolder(), kDatabaseBuilder);
    std::wstring line = Quoted(program) + L" " + Quoted(out) + L" " + Quoted(json);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        *error = L"cannot run " + program + L": " + SystemErrorText(GetLastError());
        return false;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

bool ReadSamples(Samples* samples, std::wstring* error)
{
    std::wstring above = ParentOf(ProgramFolder());
    std::wstring tried;
    for (const std::wstring& base : {above, ParentOf(above)}) {
        std::wstring folder = JoinPath(base, kSamplesFolder);
        std::wstring manifest = JoinPath(folder, kManifest);
        tried += L"\n  " + manifest;
        if (base.empty() || !Exists(manifest))
            continue;
        std::string text;
        if (!ReadText(manifest, &text)) {
            *error = L"cannot read " + manifest + L": " + SystemErrorText(GetLastError());
            return false;
        }
        samples->folder = folder;
        return Parse(text, samples, error);
    }
    *error = L"--samples: the sample workspace is not found beside the programs; looked for" + tried;
    return false;
}

bool BuildSamples(const Samples& samples, const std::wstring& client, std::wstring* report, std::wstring* error)
{
    for (const SampleFile& file : samples.files) {
        std::wstring target = JoinPath(client, file.target);
        if (!CreateFolders(ParentOf(target))) {
            *error = L"cannot create the folder " + ParentOf(target) + L": " + SystemErrorText(GetLastError());
            return false;
        }
        DWORD code = 0;
        if (!RunBuilder(target, file.json, &code, error))
            return false;
        if (code != 0) {
            *error = L"tambymkdb could not build " + target + L" from " + file.json + L" (exit code " +
                     std::to_wstring(code) + L")";
            return false;
        }
        *report += L"  built     " + target + L" <- " + file.json + L"\n";
    }
    return true;
}

}  // namespace host
