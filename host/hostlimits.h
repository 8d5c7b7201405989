// Fixed sizes, limits and exit codes that several parts of sheethost share.
#ifndef HOST_HOSTLIMITS_H
#define HOST_HOSTLIMITS_H

#include <cstddef>

#include "include/corvane_tessik.h"

namespace host {

// Texts handed to MakeRangeFromView and the range limits of an import: the import
// library's own numbers.
constexpr size_t kMaxNameBytes = TESSIK_NAME_MAX;
constexpr unsigned kMaxColumns = TESSIK_MAX_COLUMNS;
constexpr unsigned kMaxRows = TESSIK_MAX_ROWS;

// Output: the buffer between a writer and its destination, and the most one WriteFile
// call is given.
constexpr size_t kOutputBufferBytes = 256 * 1024;
constexpr size_t kFileWriteChunk = 1u << 20;

// The installed client: registry key (HKLM) with one subkey per version, values Path
// (folder) and Name (program file); its library.
constexpr const wchar_t* kClientKey = L"Software\\Pivra\\Tamby";
constexpr const wchar_t* kClientPathValue = L"Path";
constexpr const wchar_t* kClientNameValue = L"Name";
constexpr const wchar_t* kClientLibrary = L"TAMBYLIB.dll";
// The two libraries a host loads, beside sheethost.exe.
constexpr const wchar_t* kCorvaneLibrary = L"Corvane.dll";
constexpr const wchar_t* kTessikLibrary = L"Tessik.dll";
constexpr const wchar_t* kClientSettings = L"tamby.ini";
// Its sections and keys: [Tamby] Directory=DATA, and [Servers] with NAME=FOLDER lines.
constexpr const wchar_t* kSettingsSection = L"Tamby";
constexpr const wchar_t* kDataFolderKey = L"Directory";
constexpr const wchar_t* kServersSection = L"Servers";
constexpr const wchar_t* kClientDataFolder = L"data";

// Exit codes: sheethost's own, and one for each result code of an import, from the
// results' table of include/corvane_tessik.h.
enum ExitCode {
    kExitOk = 0,
    kExitCancelled = 1,       // the user chose no database
    kExitUsage = 2,           // bad or missing arguments
    kExitSetup = 3,           // a library, an export or the client installation is missing
    kExitOutput = 4,          // an output file (CSV, TSV, workbook) cannot be written
    kExitBadResult = 15,      // an unknown result code or a malformed cell table
};

constexpr int ResultExitCode(int result)
{
    switch (result) {
#define HOST_RESULT_EXIT(name, code, meaning, fromGet, exitCode, words) \
    case name:                                                          \
        return exitCode;
        TESSIK_RESULTS(HOST_RESULT_EXIT)
#undef HOST_RESULT_EXIT
    default:
        return kExitBadResult;
    }
}

// A result's exit code is none of sheethost's own nor another result's.
#define HOST_RESULT_EXIT(name, code, meaning, fromGet, exitCode, words) exitCode,
constexpr int kResultExitCodeList[] = {TESSIK_RESULTS(HOST_RESULT_EXIT)};
#undef HOST_RESULT_EXIT
constexpr bool ResultExitCodesAreTheirOwn()
{
    for (int i = 0; i < TESSIK_RESULT_COUNT; ++i) {
        int code = kResultExitCodeList[i];
        if (i == TESSIK_OK ? code != kExitOk : code <= kExitOutput || code >= kExitBadResult)
            return false;
        for (int j = 0; j < i; ++j)
            if (kResultExitCodeList[j] == code)
                return false;
    }
    return true;
}
static_assert(sizeof kResultExitCodeList / sizeof kResultExitCodeList[0] == TESSIK_RESULT_COUNT,
              "result codes run from 0 without a gap");
static_assert(ResultExitCodesAreTheirOwn(), "each result has an exit code of its own");

}  // namespace host

#endif
