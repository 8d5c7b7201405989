// Reads every entry of one 65 535-entry, 16-column view (mask 0x2081) with
// EntriesPerRead 1, 3 and 100 and with the default batches, and prints entries per
// second for each and the ratio of the slowest to the fastest: low when a read costs
// what it returns, in the hundreds when every read paid for a fixed window of the
// file. Beside each walk: what its client blocks cost on their own (every read hands
// out one, whatever the index does), the bytes it read from the file, and the ratio of
// the time an entry costs late in the index to what it costs early (about 1 when each
// read continues from its position, far above 1 if reads rescanned from the start).
// The client trusts its caller's pointers (TrustCallerMemory=1): bounding each one
// costs a fixed VirtualQuery a call, which is the oracle's, not the index's, and would
// weigh on small batches only.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/common/mixedview.h"
#include "corvane/client/tambyapi.h"
#include "tambylib/tambydiag.h"
#include "tambylib/writer/tambywriter.h"
#include "tests/support/clock.h"
#include "tests/support/scratch.h"

namespace {

constexpr DWORD kEntries = 65535;
constexpr int kColumns = 16;
constexpr int kRuns = 5;  // best of, per setting
constexpr double kTargetRatio = 5;

// Numbers in the even columns, texts in the odd ones; every fifth entry top-level.
void BenchEntry(DWORD i, tambywriter::Entry* entry)
{
    entry->level = i % 5 == 0 ? 0 : 1;
    entry->values.resize(kColumns);
    for (int k = 0; k < kColumns; ++k) {
        if (k % 2 == 0)
            entry->values[k] = tambywriter::Value::Number(i + k / 100.0);
        else
            entry->values[k] = tambywriter::Value::Text("entry " + std::to_string(i) + " column " + std::to_string(k));
    }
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
    ULONGLONG blockBytes = 0;  // bytes of all the blocks handed out
    double blockSeconds = 0;   // BlockCycles of the walk
};

// Reads the whole view through an open index. The clock is read only where a fifth of
// the entries is passed, so that small reads do not pay for it.
bool ReadAll(INDEXHANDLE index, Walk* walk)
{
    const DWORD fifth = kEntries / 5;
    TAMBY_POSITION position = {};
    WORD signal = TAMBY_SIGNAL_MORE;
    TambyDiagReset();
    double start = support::Seconds(), earlyEnd = 0, lateStart = 0;
    while (signal & TAMBY_SIGNAL_MORE) {
        if (!lateStart && walk->entries >= kEntries - fifth)
            lateStart = support::Seconds();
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
            walk->blockBytes += at;
        }
        ++walk->reads;
        walk->entries += returned;
        if (!earlyEnd && walk->entries >= fifth)
            earlyEnd = support::Seconds();
    }
    double end = support::Seconds();
    walk->seconds = end - start;
    walk->fileBytes = FileBytesRead();
    if (earlyEnd && lateStart && earlyEnd > start)
        walk->lateToEarly = (end - lateStart) / (earlyEnd - start);
    return walk->entries == kEntries;
}

// What the blocks of a walk cost on their own: as many blocks of the walk's mean size
// allocated, locked, unlocked and freed. Every read must hand out one, so this part of
// a read's cost belongs to the memory blocks, not to the index.
double BlockCycles(DWORD reads, ULONGLONG bytesPerRead)
{
    double start = support::Seconds();
    for (DWORD i = 0; i < reads; ++i) {
        MEMHANDLE block = 0;
        if (OSMemAlloc(0, static_cast<DWORD>(bytesPerRead), &block) != TAMBY_OK)
            break;
        OSLockObject(block);
        OSUnlockObject(block);
        OSMemFree(block);
    }
    return support::Seconds() - start;
}

// One walk with the settings: the run time is started for it, so that it reads them.
bool TimedWalk(const std::string& ini, const std::string& settings, Walk* walk)
{
    if (!support::WriteBytes(ini, settings) || TambyInit() != TAMBY_OK)
        return false;
    DBHANDLE db = 0;
    NOTEID view = 0;
    INDEXHANDLE index = 0;
    bool ok = TBXDbOpen("bench.tdb", &db) == TAMBY_OK &&
              TBXFindDesign(db, bench::kViewName, TAMBY_NOTE_CLASS_VIEW, &view) == TAMBY_OK &&
              TBXIndexOpen(db, db, view, 0, &index) == TAMBY_OK && ReadAll(index, walk);
    if (ok)
        walk->blockSeconds = BlockCycles(walk->reads, walk->blockBytes / walk->reads);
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
    const std::string dir = support::ScratchDir("bench-tambylib");
    const std::string file = dir + "\\bench.tdb";
    const std::string ini = dir + "\\tamby.ini";
    SetEnvironmentVariableA("TAMBY_INI", ini.c_str());

    double t0 = support::Seconds();
    if (!bench::WriteView(file, kColumns, kEntries, BenchEntry)) {
        support::RemoveTree(dir);
        return 1;
    }
    WIN32_FILE_ATTRIBUTE_DATA attributes = {};
    GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &attributes);
    printf("fixture: %lu entries x %d columns, %lu bytes, written in %.2f s; best of %d rounds, trusting client\n", kEntries,
           kColumns, attributes.nFileSizeLow, support::Seconds() - t0, kRuns);

    struct Setting {
        const char* name;
        const char* line;
    } settings[] = {
        {"EntriesPerRead=1", "EntriesPerRead=1\r\n"},
        {"EntriesPerRead=3", "EntriesPerRead=3\r\n"},
        {"EntriesPerRead=100", "EntriesPerRead=100\r\n"},
        {"default", ""},
    };
    constexpr size_t kSettings = sizeof settings / sizeof settings[0];
    // Rounds over all settings rather than runs of one, so that a busy spell of the
    // machine slows every setting alike.
    Walk best[kSettings];
    double blocks[kSettings] = {};
    for (int run = 0; run < kRuns; ++run) {
        for (size_t i = 0; i < kSettings; ++i) {
            Walk walk;
            if (!TimedWalk(ini, "[Tamby]\r\nDirectory=" + dir + "\r\nTrustCallerMemory=1\r\n" + settings[i].line, &walk)) {
                fprintf(stderr, "%s: read %lu entries, expected %lu\n", settings[i].name, walk.entries, kEntries);
                support::RemoveTree(dir);
                return 1;
            }
            if (run == 0 || walk.seconds < best[i].seconds)
                best[i] = walk;
            if (run == 0 || walk.blockSeconds < blocks[i])
                blocks[i] = walk.blockSeconds;
        }
    }
    printf("%-20s %8s %10s %14s %10s %14s %10s\n", "setting", "reads", "seconds", "entries/s", "blocks s",
           "file bytes", "late/early");
    double slowest = 0, fastest = 0, slowestNet = 0, fastestNet = 0;
    for (size_t i = 0; i < kSettings; ++i) {
        const Walk& walk = best[i];
        printf("%-20s %8lu %10.3f %14.0f %10.3f %14lu %10.2f\n", settings[i].name, walk.reads, walk.seconds,
               walk.entries / walk.seconds, blocks[i], walk.fileBytes, walk.lateToEarly);
        double net = std::max(walk.seconds - blocks[i], 1e-9);
        slowest = std::max(slowest, walk.seconds);
        fastest = i == 0 ? walk.seconds : std::min(fastest, walk.seconds);
        slowestNet = std::max(slowestNet, net);
        fastestNet = i == 0 ? net : std::min(fastestNet, net);
    }
    printf("ratio of the slowest to the fastest (cost per entry): %.2f (target: under %.0f)\n", slowest / fastest,
           kTargetRatio);
    printf("  the same without the client blocks' own cost: %.2f\n", slowestNet / fastestNet);
    support::RemoveTree(dir);
    return 0;
}
