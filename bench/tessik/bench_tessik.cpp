// Times a whole import (MakeRangeFromView + GetViewEntry + TermTessik) of a view of
// 65,535 entries with 16 columns of mixed types against a bare read loop that reads the
// same entries through the client and walks every value, and against the floor of an
// import: that read plus the client calls and blocks it must make; then imports the
// largest accepted range (65,536 rows with titles x 256 columns) and reports time and
// memory.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "client/tambyapi.h"
#include "support/client.h"
#include "support/clock.h"
#include "support/scratch.h"
#include "tambywriter.h"
#include "tessik.h"

namespace {

const DWORD kEntries = 65535;
const int kMixedColumns = 16;
const int kWideColumns = 256;

// Numbers, texts (ASCII and Japanese), times and text lists, a fifth of them indented
// entries with empty values that inherit.
void MixedEntry(DWORD index, tambywriter::Entry* entry)
{
    using tambywriter::Value;
    entry->level = index % 5 == 4 ? 1 : 0;
    entry->values.clear();
    for (int c = 0; c < kMixedColumns; ++c) {
        if (entry->level && c % 2) {
            entry->values.push_back(Value::Null());
            continue;
        }
        switch (c % 4) {
        case 0:
            entry->values.push_back(Value::Number(index * 1.25 + c));
            break;
        case 1:
            entry->values.push_back(Value::Text(c % 8 == 1 ? "売上明細 " + std::to_string(index) : "item " + std::to_string(index)));
            break;
        case 2:
            entry->values.push_back(Value::Time(TAMBY_TIME{20260101 + index % 28, (index % 8640000)}));
            break;
        default:
            entry->values.push_back(Value::TextList({"東京", "大阪", std::to_string(index)}));
            break;
        }
    }
}

bool WriteView(const std::string& path, int columns, DWORD entries,
               std::function<void(DWORD, tambywriter::Entry*)> generate)
{
    tambywriter::View view;
    view.name = "bench";
    for (int c = 0; c < columns; ++c) {
        tambywriter::Column column;
        column.title = "column " + std::to_string(c + 1);
        view.columns.push_back(column);
    }
    view.generatedCount = entries;
    view.generate = generate;
    tambywriter::Database database;
    database.title = "bench";
    database.views.push_back(view);
    tambywriter::Error error;
    if (!tambywriter::WriteDatabase(path, database, &error)) {
        printf("cannot write %s: %s %s\n", path.c_str(), error.path.c_str(), error.message.c_str());
        return false;
    }
    return true;
}

// Private memory committed in the process right now.
double CommittedMegabytes()
{
    SIZE_T committed = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const BYTE* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            committed += region.RegionSize;
        if (static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize < at)
            break;
    }
    return committed / (1024.0 * 1024.0);
}

struct ImportTimes {
    double make = 0;
    double get = 0;
    double term = 0;
    double heldMegabytes = 0;  // committed while the table is held
    double Total() const { return make + get + term; }
};

// The three exports; the import's result, its times and the range.
int Import(const char* file, ImportTimes* times, DWORD* columns, DWORD* rows)
{
    double start = support::Seconds();
    int result = MakeRangeFromView("", file, "bench", columns, rows);
    times->make = support::Seconds() - start;
    if (result == TESSIK_OK) {
        ViewCellTable* table = nullptr;
        start = support::Seconds();
        result = GetViewEntry(&table);
        times->get = support::Seconds() - start;
        times->heldMegabytes = CommittedMegabytes();
    }
    start = support::Seconds();
    TermTessik();
    times->term = support::Seconds() - start;
    return result;
}

// What a read loop does with each value beside walking its bytes.
enum class ReadWork {
    kWalk,   // nothing: the bare read
    kFloor,  // what the import cannot do without: the client's conversion calls for
             // the value (an empty value of an indented entry: for the top-level
             // entry's value) and one zero-filled fixed block per cell, freed at the end
};

// The client calls that the import makes for a non-empty value.
void RequiredCalls(const BYTE* value, WORD length, char* out)
{
    WORD type;
    memcpy(&type, value, 2);
    const BYTE* data = value + 2;
    WORD size = static_cast<WORD>(length - 2);
    if (type == TAMBY_TYPE_TEXT) {
        OSTranslate(TAMBY_TRANSLATE_FROM_CLIENT, reinterpret_cast<const char*>(data), size, out, size);
    } else if (type == TAMBY_TYPE_TIME) {
        TAMBY_TIME time;
        memcpy(&time, data, sizeof time);
        WORD written;
        TBXTimeToText(nullptr, nullptr, &time, out, TAMBY_TIME_TEXT_SIZE, &written);
    } else if (type == TAMBY_TYPE_TEXT_LIST) {
        TBXListSize(data, 1);
        WORD count;
        memcpy(&count, data, 2);
        for (WORD i = 0; i < count; ++i) {
            char* text;
            WORD textLength;
            if (TBXListItem(data, 0, i, &text, &textLength) == TAMBY_OK)
                OSTranslate(TAMBY_TRANSLATE_FROM_CLIENT, text, textLength, out, textLength);
        }
    }
}

// Reads every entry through the client with the import's read mask and walks each
// summary value; gives the entries read, or -1 on a client failure.
long ReadAll(const char* file, ReadWork work, DWORD* checksum)
{
    if (TambyInit() != TAMBY_OK)
        return -1;
    long entries = -1;
    DBHANDLE db = 0;
    NOTEID view = 0;
    INDEXHANDLE index = 0;
    static char out[0x10000];
    std::vector<void*> blocks;
    if (TBXDbOpen(file, &db) == TAMBY_OK && TBXFindDesign(db, "bench", TAMBY_NOTE_CLASS_VIEW, &view) == TAMBY_OK &&
        TBXIndexOpen(db, db, view, 0, &index) == TAMBY_OK) {
        TAMBY_POSITION position = {};
        entries = 0;
        WORD signal = TAMBY_SIGNAL_MORE;
        while (signal & TAMBY_SIGNAL_MORE) {
            MEMHANDLE buffer = 0;
            DWORD returned = 0;
            if (TBXIndexReadEntries(index, &position, TAMBY_NAVIGATE_NEXT, 1, TAMBY_NAVIGATE_NEXT, TAMBY_RETURN_ALL,
                                    0x2081, &buffer, &returned, &signal) != TAMBY_OK || !buffer) {
                entries = -1;
                break;
            }
            const BYTE* at = static_cast<const BYTE*>(OSLockObject(buffer));
            // Top-level values are taken from this buffer only; the few indented entries
            // that open a buffer are counted without their calls.
            const BYTE* topLevel = nullptr;
            for (DWORD i = 0; i < returned; ++i) {
                WORD level;
                memcpy(&level, at + 4, 2);
                const BYTE* table = at + 6;
                if (level == 0)
                    topLevel = table;
                WORD total, count, topCount = 0;
                memcpy(&total, table, 2);
                memcpy(&count, table + 2, 2);
                if (topLevel)
                    memcpy(&topCount, topLevel + 2, 2);
                const BYTE* value = table + 4 + 2 * count;
                const BYTE* topValue = topLevel ? topLevel + 4 + 2 * topCount : nullptr;
                for (WORD k = 0; k < count; ++k) {
                    WORD length, topLength = 0;
                    memcpy(&length, table + 4 + 2 * k, 2);
                    if (topValue && k < topCount)
                        memcpy(&topLength, topLevel + 4 + 2 * k, 2);
                    for (WORD b = 0; b < length; ++b)
                        *checksum += value[b];
                    if (work == ReadWork::kFloor) {
                        if (length > 2)
                            RequiredCalls(value, length, out);
                        else if (topLength > 2)
                            RequiredCalls(topValue, topLength, out);
                        blocks.push_back(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 12));
                    }
                    value += length;
                    if (topValue)
                        topValue += topLength;
                }
                at = table + total;
            }
            entries += returned;
            OSUnlockObject(buffer);
            OSMemFree(buffer);
        }
    }
    if (index)
        TBXIndexClose(index);
    if (db)
        TBXDbClose(db);
    TambyTerm();
    for (void* block : blocks)
        GlobalFree(block);
    return entries;
}

}  // namespace

int main()
{
    support::TestClient client;
    if (!support::CreateClient(&client, "bench-tessik")) {
        printf("cannot create a client folder\n");
        return 1;
    }
    support::UseClientSettings(client);

    if (!WriteView(client.dataDir + "\\mixed.tdb", kMixedColumns, kEntries, MixedEntry))
        return 1;
    // Best of a few runs of each: the machine is shared, and a slow run says nothing.
    const int kRuns = 3;
    ImportTimes import;
    DWORD columns = 0, rows = 0;
    int result = TESSIK_OK;
    double readSeconds = 0, floorSeconds = 0;
    long read = 0;
    DWORD checksum = 0;
    for (int run = 0; run < kRuns; ++run) {
        ImportTimes times;
        int runResult = Import("mixed.tdb", &times, &columns, &rows);
        if (run == 0 || runResult != TESSIK_OK)
            result = runResult;
        if (run == 0 || times.Total() < import.Total())
            import = times;
        checksum = 0;
        double start = support::Seconds();
        read = ReadAll("mixed.tdb", ReadWork::kWalk, &checksum);
        double seconds = support::Seconds() - start;
        readSeconds = run == 0 ? seconds : std::min(readSeconds, seconds);
        DWORD unused = 0;
        start = support::Seconds();
        ReadAll("mixed.tdb", ReadWork::kFloor, &unused);
        seconds = support::Seconds() - start;
        floorSeconds = run == 0 ? seconds : std::min(floorSeconds, seconds);
    }
    double importSeconds = import.Total();
    printf("mixed view: %lu entries x %d columns, best of %d runs\n", kEntries, kMixedColumns, kRuns);
    printf("  import (MakeRangeFromView + GetViewEntry + TermTessik): result %d, %lu x %lu, %.3f s"
           " (%.3f + %.3f + %.3f)\n", result, columns, rows, importSeconds, import.make, import.get, import.term);
    printf("  bare read loop: %ld entries, %.3f s (checksum %lu)\n", read, readSeconds, checksum);
    printf("  floor: the read, the client's conversion calls and one block per cell: %.3f s\n", floorSeconds);
    if (readSeconds > 0)
        printf("  ratio import / bare read: %.2f (target: under 3; the floor alone: %.2f)\n",
               importSeconds / readSeconds, floorSeconds / readSeconds);

    if (!WriteView(client.dataDir + "\\wide.tdb", kWideColumns, kEntries, [](DWORD index, tambywriter::Entry* entry) {
            if (entry->values.empty())
                entry->values.assign(kWideColumns, tambywriter::Value::Number(1));
        }))
        return 1;
    double before = CommittedMegabytes();
    ImportTimes wide;
    result = Import("wide.tdb", &wide, &columns, &rows);
    printf("largest range: %lu x %lu: result %d (0 or 5 accepted), %.3f s (%.3f + %.3f + %.3f)\n", columns, rows,
           result, wide.Total(), wide.make, wide.get, wide.term);
    printf("  memory committed while the table is held: %.0f MiB (%.0f MiB before the import)\n",
           wide.heldMegabytes, before);
    support::RemoveTree(client.dir.substr(0, client.dir.find_last_of('\\')));
    return result == TESSIK_OK || result == TESSIK_FAILED ? 0 : 1;
}
