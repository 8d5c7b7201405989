// Reads every entry of a 65 535-entry, 16-column view (mask 0x2081, default batches)
// and prints entries per second, and the ratio of the time an entry costs late in
// the index to what it costs early: about 1 when each read continues from its
// position, far above 1 if reads rescanned from the start.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tambyapi.h"
#include "tambywriter.h"

namespace {

constexpr DWORD kEntries = 65535;
constexpr int kColumns = 16;

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart;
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

struct Batch {
    DWORD entries;
    double seconds;
};

}  // namespace

int main()
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string dir = std::string(temp) + "tamby-bench-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string file = dir + "\\bench.tdb";
    std::string ini = dir + "\\tamby.ini";

    tambywriter::Database database;
    database.views.push_back(BenchView());
    tambywriter::Error error;
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    if (!tambywriter::WriteDatabase(file, database, &error)) {
        fprintf(stderr, "cannot write the fixture: %s %s\n", error.path.c_str(), error.message.c_str());
        return 1;
    }
    QueryPerformanceCounter(&t1);
    printf("fixture: %lu entries x %d columns written in %.2f s\n", kEntries, kColumns, Seconds(t0, t1));

    HANDLE settings = CreateFileA(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::string text = "[Tamby]\r\nDirectory=" + dir + "\r\n";
    DWORD written = 0;
    WriteFile(settings, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(settings);
    SetEnvironmentVariableA("TAMBY_INI", ini.c_str());

    int status = 1;
    DBHANDLE db = 0;
    NOTEID view = 0;
    INDEXHANDLE index = 0;
    std::vector<Batch> batches;
    DWORD total = 0;
    if (TambyInit() != TAMBY_OK)
        return 1;
    QueryPerformanceCounter(&t0);
    if (TBXDbOpen("bench.tdb", &db) == TAMBY_OK && TBXFindDesign(db, "V", TAMBY_NOTE_CLASS_VIEW, &view) == TAMBY_OK &&
        TBXIndexOpen(db, db, view, 0, &index) == TAMBY_OK) {
        QueryPerformanceCounter(&t1);
        printf("open database, find the view, open its index: %.2f ms\n", Seconds(t0, t1) * 1000);
        TAMBY_POSITION position = {};
        WORD signal = TAMBY_SIGNAL_MORE;
        unsigned long long checksum = 0;
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        while (signal & TAMBY_SIGNAL_MORE) {
            MEMHANDLE buffer = 0;
            DWORD returned = 0;
            QueryPerformanceCounter(&t0);
            if (TBXIndexReadEntries(index, &position, TAMBY_NAVIGATE_NEXT, 1, TAMBY_NAVIGATE_NEXT, TAMBY_RETURN_ALL,
                                    0x2081, &buffer, &returned, &signal) != TAMBY_OK)
                break;
            if (buffer) {
                const BYTE* bytes = static_cast<const BYTE*>(OSLockObject(buffer));
                size_t at = 0;
                for (DWORD i = 0; bytes && i < returned; ++i) {
                    WORD length = static_cast<WORD>(bytes[at + 6] | (bytes[at + 7] << 8));
                    checksum += length;
                    at += 6 + length;
                }
                OSUnlockObject(buffer);
                OSMemFree(buffer);
            }
            QueryPerformanceCounter(&t1);
            batches.push_back({returned, Seconds(t0, t1)});
            total += returned;
        }
        LARGE_INTEGER end;
        QueryPerformanceCounter(&end);
        double seconds = Seconds(start, end);
        if (total == kEntries) {
            status = 0;
            printf("read %lu entries in %zu reads, %.3f s (%llu summary bytes)\n", total, batches.size(), seconds,
                   checksum);
            printf("entries per second: %.0f\n", total / seconds);
            // Per-entry cost of the first and the last fifth of the reads.
            size_t fifth = batches.size() / 5 ? batches.size() / 5 : 1;
            double early = 0, late = 0;
            DWORD earlyEntries = 0, lateEntries = 0;
            for (size_t i = 0; i < fifth; ++i) {
                early += batches[i].seconds;
                earlyEntries += batches[i].entries;
                late += batches[batches.size() - 1 - i].seconds;
                lateEntries += batches[batches.size() - 1 - i].entries;
            }
            printf("late/early cost per entry: %.2f\n", (late / lateEntries) / (early / earlyEntries));
        } else {
            fprintf(stderr, "read %lu entries, expected %lu\n", total, kEntries);
        }
    }
    if (index)
        TBXIndexClose(index);
    if (db)
        TBXDbClose(db);
    TambyTerm();
    DeleteFileA(file.c_str());
    DeleteFileA(ini.c_str());
    RemoveDirectoryA(dir.c_str());
    return status;
}
