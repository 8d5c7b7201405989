// Reads every entry of one 65 535-entry, 16-column view (mask 0x2081) with
// EntriesPerRead 1, 3 and 100 and with the default batches, and prints entries per
// second for each and the ratio of the slowest to the fastest: near 1 when a read
// costs what it returns, in the hundreds when every read paid for a fixed window of
// the file. Each walk also prints the bytes it read from the file against the index's
// size, and the ratio of the time an entry costs late in the index to what it costs
// early: about 1 when each read continues from its position, far above 1 if reads
// rescanned from the start.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tambyapi.h"
#include "tambywriter.h"

namespace {

constexpr DWORD kEntries = 65535;
constexpr int kColumns = 16;
constexpr int kRuns = 5;  // best of, per setting
constexpr double kTargetRatio = 5;

double Now()
{
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency.QuadPart;
}

tambywriter::View BenchView()
{
    tambywriter::View view;
    view.name = "V";
    view.columns.resize(kColumns);
    view.generatedCount = kEntries;
    view.generate = [](DWORD i, tambywriter::Entry* entry) {
        entry->level = i % 5 == 0 ? 0 : 1;
        entry->values.resize(kColumns);
        for (int k = 0; k < kColumns; ++k) {
            if (k % 2 == 0)
                entry->values[k] = tambywriter::Value::Number(i + k / 100.0);
            else
                entry->values[k] = tambywriter::Value::Text("entry " + std::to_string(i) + " column " + std::to_string(k));
        }
    };
    return view;
}

bool WriteText(const std::string& path, const std::string& text)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
}

DWORD FileBytesRead()
{
    TAMBY_DIAGNOSTICS diagnostics = {};
    diagnostics.size = sizeof diagnostics;
    return TambyDiagnostics(&diagnostics) == TAMBY_OK ? diagnostics.fileBytes : 0;
}

struct Walk {
    DWORD entries = 0;
    DWORD reads = 0;
    double seconds = 0;
    double lateToEarly = 0;  // cost per entry of the last fifth of the entries / the first fifth
    DWORD fileBytes = 0;
};

// Reads the whole view through an open index. The clock is read only where a fifth of
// the entries is passed, so that small reads do not pay for it.
bool ReadAll(INDEXHANDLE index, Walk* walk)
{
    const DWORD fifth = kEntries / 5;
    TAMBY_POSITION position = {};
    WORD signal = TAMBY_SIGNAL_MORE;
    TambyDiagReset();
    double start = Now(), earlyEnd = 0, lateStart = 0;
    while (signal & TAMBY_SIGNAL_MORE) {
        if (!lateStart && walk->entries >= kEntries - fifth)
            lateStart = Now();
        MEMHANDLE buffer = 0;
        DWORD returned = 0;
        if (TBXIndexReadEntries(index, &position, TAMBY_NAVIGATE_NEXT, 1, TAMBY_NAVIGATE_NEXT, TAMBY_RETURN_ALL,
                                0x2081, &buffer, &returned, &signal) != TAMBY_OK)
            return false;
        if (buffer) {
            // Touches every entry's summary length, as a reader walking the buffer would.
            const BYTE* bytes = static_cast<const BYTE*>(OSLockObject(buffer));
            size_t at = 0;
            for (DWORD i = 0; bytes && i < returned; ++i)
                at += 6 + static_cast<WORD>(bytes[at + 6] | (bytes[at + 7] << 8));
            OSUnlockObject(buffer);
            OSMemFree(buffer);
        }
        ++walk->reads;
        walk->entries += returned;
        if (!earlyEnd && walk->entries >= fifth)
            earlyEnd = Now();
    }
    double end = Now();
    walk->seconds = end - start;
    walk->fileBytes = FileBytesRead();
    if (earlyEnd && lateStart && earlyEnd > start)
        walk->lateToEarly = (end - lateStart) / (earlyEnd - start);
    return walk->entries == kEntries;
}

// One walk with the settings: the run time is started for it, so that it reads them.
bool TimedWalk(const std::string& ini, const std::string& settings, Walk* walk)
{
    if (!WriteText(ini, settings) || TambyInit() != TAMBY_OK)
        return false;
    DBHANDLE db = 0;
    NOTEID view = 0;
    INDEXHANDLE index = 0;
    bool ok = TBXDbOpen("bench.tdb", &db) == TAMBY_OK &&
              TBXFindDesign(db, "V", TAMBY_NOTE_CLASS_VIEW, &view) == TAMBY_OK &&
              TBXIndexOpen(db, db, view, 0, &index) == TAMBY_OK && ReadAll(index, walk);
    if (index)
        TBXIndexClose(index);
    if (db)
        TBXDbClose(db);
    TambyTerm();
    return ok;
}

}  // namespace

int main()
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string dir = std::string(temp) + "tamby-bench-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string file = dir + "\\bench.tdb";
    std::string ini = dir + "\\tamby.ini";
    SetEnvironmentVariableA("TAMBY_INI", ini.c_str());

    tambywriter::Database database;
    database.views.push_back(BenchView());
    tambywriter::Error error;
    double t0 = Now();
    if (!tambywriter::WriteDatabase(file, database, &error)) {
        fprintf(stderr, "cannot write the fixture: %s %s\n", error.path.c_str(), error.message.c_str());
        return 1;
    }
    WIN32_FILE_ATTRIBUTE_DATA attributes = {};
    GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &attributes);
    printf("fixture: %lu entries x %d columns, %lu bytes, written in %.2f s; best of %d walks each\n", kEntries,
           kColumns, attributes.nFileSizeLow, Now() - t0, kRuns);

    struct Setting {
        const char* name;
        const char* line;
    } settings[] = {
        {"EntriesPerRead=1", "EntriesPerRead=1\r\n"},
        {"EntriesPerRead=3", "EntriesPerRead=3\r\n"},
        {"EntriesPerRead=100", "EntriesPerRead=100\r\n"},
        {"default", ""},
    };
    int status = 0;
    double slowest = 0, fastest = 0;
    printf("%-20s %8s %10s %14s %14s %10s\n", "setting", "reads", "seconds", "entries/s", "file bytes",
           "late/early");
    for (const Setting& setting : settings) {
        Walk best;
        for (int run = 0; run < kRuns; ++run) {
            Walk walk;
            if (!TimedWalk(ini, "[Tamby]\r\nDirectory=" + dir + "\r\n" + setting.line, &walk)) {
                fprintf(stderr, "%s: read %lu entries, expected %lu\n", setting.name, walk.entries, kEntries);
                status = 1;
                break;
            }
            if (run == 0 || walk.seconds < best.seconds)
                best = walk;
        }
        if (status != 0)
            break;
        double perSecond = best.entries / best.seconds;
        printf("%-20s %8lu %10.3f %14.0f %14lu %10.2f\n", setting.name, best.reads, best.seconds, perSecond,
               best.fileBytes, best.lateToEarly);
        slowest = slowest == 0 ? perSecond : std::min(slowest, perSecond);
        fastest = std::max(fastest, perSecond);
    }
    if (status == 0)
        printf("ratio of the slowest to the fastest (cost per entry): %.2f (target: under %.0f)\n", fastest / slowest,
               kTargetRatio);
    DeleteFileA(file.c_str());
    DeleteFileA(ini.c_str());
    RemoveDirectoryA(dir.c_str());
    return status;
}
