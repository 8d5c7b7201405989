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

#include "bench/common/mixedview.h"
#include "bench/common/timedimport.h"
#include "corvane/client/tambyapi.h"
#include "tambylib/writer/tambywriter.h"
#include "tessik/tessik.h"
#include "tests/support/client.h"
#include "tests/support/clock.h"
#include "tests/support/scratch.h"

namespace {

using bench::kMixedColumns;
using bench::CommittedMegabytes;
using bench::Import;
using bench::ImportTimes;
const DWORD kEntries = bench::kMixedEntries;
const int kWideColumns = 256;
const double kFloorTarget = 1.08;

// What a read loop does with each value beside walking its bytes.
enum class ReadWork {
    kWalk,   // nothing: the bare read
    kFloor,  // what the import cannot do without: the client's conversion calls for
             // the value (an empty value of an indented entry: for the top-level
             // entry's value, in a copy of its table in the caller's memory) and one
             // zero-filled fixed block per cell, freed at the end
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
        TBXListSize(data, TAMBY_LIST_SIZE_BYTES);
        WORD count;
        memcpy(&count, data, 2);
        for (WORD i = 0; i < count; ++i) {
            char* text;
            WORD textLength;
            if (TBXListItem(data, TAMBY_LIST_ITEM_FLAGS, i, &text, &textLength) == TAMBY_OK)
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
    std::vector<BYTE> saved;
    const BYTE* topLevel = nullptr;
    if (TBXDbOpen(file, &db) == TAMBY_OK && TBXFindDesign(db, bench::kViewName, TAMBY_NOTE_CLASS_VIEW, &view) == TAMBY_OK &&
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
            for (DWORD i = 0; i < returned; ++i) {
                WORD level;
                memcpy(&level, at + 4, 2);
                const BYTE* table = at + 6;
                WORD total, count, topCount = 0;
                memcpy(&total, table, 2);
                memcpy(&count, table + 2, 2);
                // As the import does, the latest top-level table is copied into the
                // caller's own memory, and an indented entry's empty values are made
                // from that copy.
                if (level == 0 && work == ReadWork::kFloor) {
                    saved.assign(table, table + total);
                    saved.push_back(0);
                    topLevel = saved.data();
                }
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

// Nanoseconds per list-size or list-item call on a text list of three texts at list.
double ListCallNanoseconds(const BYTE* list)
{
    const int kRounds = 200000;
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        double start = support::Seconds();
        for (int i = 0; i < kRounds; ++i) {
            char* text;
            WORD length;
            TBXListSize(list, TAMBY_LIST_SIZE_BYTES);
            TBXListItem(list, TAMBY_LIST_ITEM_FLAGS, static_cast<WORD>(i % 3), &text, &length);
        }
        double seconds = (support::Seconds() - start) / (2.0 * kRounds);
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best * 1e9;
}

// The same text list read in a locked block of the client and in the caller's own
// memory (where an indented entry's inherited value lies): the client reads both alike.
void CompareListPlaces()
{
    static const BYTE value[] = {3, 0, 4, 0, 4, 0, 1, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'};
    if (TambyInit() != TAMBY_OK)
        return;
    MEMHANDLE memory = 0;
    BYTE* locked = nullptr;
    if (OSMemAlloc(0, sizeof value, &memory) == TAMBY_OK && (locked = static_cast<BYTE*>(OSLockObject(memory)))) {
        memcpy(locked, value, sizeof value);
        std::vector<BYTE> own(value, value + sizeof value);
        double inBlock = ListCallNanoseconds(locked);
        double inCaller = ListCallNanoseconds(own.data());
        printf("text list calls: %.0f ns in a locked block, %.0f ns in the caller's memory\n", inBlock, inCaller);
        // The client bounds the caller's memory with one VirtualQuery per call.
        const int kQueries = 100000;
        MEMORY_BASIC_INFORMATION region;
        double start = support::Seconds();
        for (int i = 0; i < kQueries; ++i)
            VirtualQuery(own.data(), &region, sizeof region);
        printf("  of which the platform's answer about the caller's memory: %.0f ns (one VirtualQuery)\n",
               (support::Seconds() - start) / kQueries * 1e9);
        OSUnlockObject(memory);
    }
    if (memory)
        OSMemFree(memory);
    TambyTerm();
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

    if (!bench::WriteView(client.dataDir + "\\mixed.tdb", kMixedColumns, kEntries, bench::MixedEntry))
        return 1;
    // Best of several runs of each, taken in turn: the machine is shared, a slow run
    // says nothing, and on these virtual machines one run in three is slowed.
    const int kRuns = 7;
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
    // The bare read says how much of an import is the client's reading; no import comes
    // near it (the floor alone is many times it under Wine), so only the floor has a target.
    if (readSeconds > 0)
        printf("  ratio import / bare read: %.2f (the floor alone: %.2f)\n", importSeconds / readSeconds,
               floorSeconds / readSeconds);
    if (floorSeconds > 0)
        printf("  ratio import / floor: %.2f (target: at most %.2f)\n", importSeconds / floorSeconds, kFloorTarget);

    CompareListPlaces();

    if (!bench::WriteView(client.dataDir + "\\wide.tdb", kWideColumns, kEntries, [](DWORD, tambywriter::Entry* entry) {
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
