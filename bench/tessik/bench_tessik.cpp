// Times a whole import (MakeRangeFromView + GetViewEntry + TermTessik) against its floor
// (floor.h): on the mixed view of 65,535 x 16, with the client trusting and checking the
// caller's pointers, each pair of runs taken in turn; the third import in a fresh
// process against its first; and on the largest mixed view (65,535 entries with titles
// x 256 columns), its time against the floor's, each in a fresh process, and the memory
// it holds against the blocks an import must hold (the table and one block per cell of
// the sizes it made).
//
// Run with an argument, it is one of its own fresh processes: "drift", "largest import
// FILE" (writes the sizes of the cells' blocks to FILE), "largest floor" and "largest
// blocks FILE"; each prints its figures on one line.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/common/clientmode.h"
#include "bench/common/figure.h"
#include "bench/common/mixedview.h"
#include "bench/common/timedimport.h"
#include "bench/tessik/floor.h"
#include "corvane/client/tambyapi.h"
#include "tessik/globalblock.h"
#include "tessik/tessik.h"
#include "tests/support/client.h"
#include "tests/support/clock.h"
#include "tests/support/process.h"
#include "tests/support/scratch.h"

namespace {

using bench::ClientMode;
using bench::ImportTimes;

const char kMixedFile[] = "mixed.tdb";
const char kWidestFile[] = "widest.tdb";
const int kRuns = 7;
const int kFreshRuns = 5;
const int kLargestRuns = 3;
const unsigned long kChildTimeoutMs = 600000;

const double kTrustingGoal = 1.05;
const double kCheckingGoal = 1.10;
const double kDriftGoal = 1.05;
const double kLargestTimeGoal = 1.05;
const double kLargestMemoryGoal = 1.05;

// ---- the fresh processes ----------------------------------------------------------------

// Block sizes and how many of each an import held.
typedef std::map<DWORD, DWORD> BlockSizes;

void CountBlocks(const ViewCellTable& table, BlockSizes* sizes)
{
    (*sizes)[TESSIK_TABLE_HEADER_SIZE + table.slotCount * TESSIK_TABLE_SLOT_SIZE] += 1;
    for (DWORD i = 0; i < table.slotCount; ++i) {
        if (table.slots[i])
            (*sizes)[static_cast<DWORD>(strlen(table.slots[i])) + 1] += 1;
    }
}

bool WriteBlockSizes(const std::string& path, const BlockSizes& sizes)
{
    std::string text;
    for (const auto& size : sizes)
        text += std::to_string(size.first) + " " + std::to_string(size.second) + "\n";
    return support::WriteBytes(path, text);
}

// Holds blocks of the sizes in the file, as an import's table holds them; the megabytes
// committed for them, or -1.
double HoldBlocks(const std::string& path)
{
    std::string text = support::ReadBytes(path);
    std::vector<std::pair<unsigned long, unsigned long>> sizes;
    size_t total = 0;
    unsigned long size = 0, count = 0;
    for (const char* at = text.c_str(); at && sscanf(at, "%lu %lu", &size, &count) == 2; at = strchr(at + 1, '\n')) {
        sizes.emplace_back(size, count);
        total += count;
    }
    // The list of the blocks is made first, so that it is not counted.
    std::vector<void*> blocks;
    blocks.reserve(total);
    double before = bench::CommittedMegabytes();
    for (const auto& entry : sizes) {
        for (unsigned long i = 0; i < entry.second; ++i)
            blocks.push_back(AllocateBlock(entry.first));
    }
    double held = bench::CommittedMegabytes() - before;
    for (void* block : blocks) {
        if (!block)
            held = -1;
        FreeBlock(block);
    }
    return blocks.empty() ? -1 : held;
}

int RunFresh(int argc, char** argv)
{
    std::string what = argv[1];
    DWORD columns = 0, rows = 0;
    if (what == "drift") {
        ImportTimes first, times;
        for (int i = 0; i < 3; ++i) {
            if (bench::Import(kMixedFile, i == 0 ? &first : &times, &columns, &rows) != TESSIK_OK)
                return 1;
        }
        printf("%.6f %.6f\n", first.Total(), times.Total());
        return 0;
    }
    std::string part = argc > 2 ? argv[2] : "";
    if (what != "largest")
        return 2;
    if (part == "import" && argc == 4) {
        ImportTimes times;
        BlockSizes sizes;
        int result = bench::Import(kWidestFile, &times, &columns, &rows,
                                   [&](const ViewCellTable& table) { CountBlocks(table, &sizes); });
        if (result != TESSIK_OK || !WriteBlockSizes(argv[3], sizes))
            return 1;
        printf("%.6f %.3f %lu %lu %.3f %.3f %.3f\n", times.Total(), times.heldMegabytes - times.beforeMegabytes,
               columns, rows, times.make, times.get, times.term);
        return 0;
    }
    if (part == "floor") {
        double start = support::Seconds();
        if (!bench::ImportFloor(kWidestFile, bench::kWidestColumns))
            return 1;
        printf("%.6f\n", support::Seconds() - start);
        return 0;
    }
    if (part == "blocks" && argc == 4) {
        double held = HoldBlocks(argv[3]);
        if (held < 0)
            return 1;
        printf("%.3f\n", held);
        return 0;
    }
    return 2;
}

// Runs this program with the arguments; what it printed, empty when it failed.
std::string Fresh(const std::string& arguments)
{
    support::ProgramResult child = support::RunProgram(support::Quote(support::ExePath()) + " " + arguments,
                                                       kChildTimeoutMs);
    if (!child.started || child.timedOut || child.exitCode != 0) {
        printf("  %s: failed (exit code %lu)\n", arguments.c_str(), child.exitCode);
        return std::string();
    }
    return child.out;
}

// ---- the figures ------------------------------------------------------------------------

// The import and its floor on the mixed view, in turn, in this process.
bool ImportAgainstFloor(const support::TestClient& client, ClientMode mode, double goal, bench::Goals* goals)
{
    bench::UseClientMode(client, mode);
    std::vector<double> imports, floors, ratios;
    DWORD columns = 0, rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        ImportTimes times;
        if (bench::Import(kMixedFile, &times, &columns, &rows) != TESSIK_OK) {
            printf("  the import failed\n");
            return false;
        }
        double start = support::Seconds();
        if (!bench::ImportFloor(kMixedFile, bench::kMixedColumns)) {
            printf("  the floor failed\n");
            return false;
        }
        double floor = support::Seconds() - start;
        imports.push_back(times.Total());
        floors.push_back(floor);
        ratios.push_back(times.Total() / floor);
    }
    printf("  %s, %lu x %lu: import %s s, floor %s s\n", bench::ModeName(mode), columns, rows,
           bench::MinMedian(imports).c_str(), bench::MinMedian(floors).c_str());
    std::string name = std::string("import / floor, ") + bench::ModeName(mode);
    goals->Figure(name, ratios, goal);
    return true;
}

// The third import of a fresh process against its first.
bool Drift(bench::Goals* goals)
{
    std::vector<double> ratios;
    for (int run = 0; run < kFreshRuns; ++run) {
        double first = 0, third = 0;
        if (sscanf(Fresh("drift").c_str(), "%lf %lf", &first, &third) != 2 || first <= 0)
            return false;
        ratios.push_back(third / first);
    }
    goals->Figure("third import / first, trusting client", ratios, kDriftGoal);
    return true;
}

bool Largest(const support::TestClient& client, bench::Goals* goals)
{
    const std::string sizesFile = client.dir + "\\blocks.txt";
    const std::string importArguments = "largest import " + support::Quote(sizesFile);
    std::vector<double> imports, floors, ratios, held;
    unsigned long columns = 0, rows = 0;
    double make = 0, get = 0, term = 0;
    for (int run = 0; run < kLargestRuns; ++run) {
        double import = 0, megabytes = 0, floor = 0;
        if (sscanf(Fresh(importArguments).c_str(), "%lf %lf %lu %lu %lf %lf %lf", &import, &megabytes, &columns,
                   &rows, &make, &get, &term) != 7 ||
            sscanf(Fresh("largest floor").c_str(), "%lf", &floor) != 1 || floor <= 0)
            return false;
        imports.push_back(import);
        floors.push_back(floor);
        ratios.push_back(import / floor);
        held.push_back(megabytes);
    }
    double blocks = 0;
    if (sscanf(Fresh("largest blocks " + support::Quote(sizesFile)).c_str(), "%lf", &blocks) != 1 || blocks <= 0)
        return false;
    std::vector<double> memory;
    for (double megabytes : held)
        memory.push_back(megabytes / blocks);
    printf("  largest mixed view, %lu x %lu, each in a fresh process: import %s s (last: %.3f + %.3f + %.3f),"
           " floor %s s\n", columns, rows, bench::MinMedian(imports).c_str(), make, get, term,
           bench::MinMedian(floors).c_str());
    printf("  committed while the table is held: import %s MiB, its table and cells alone %.1f MiB\n",
           bench::MinMedian(held).c_str(), blocks);
    goals->Figure("largest mixed view: import / floor", ratios, kLargestTimeGoal);
    goals->Figure("largest mixed view: memory / floor", memory, kLargestMemoryGoal);
    return true;
}

// Text-list calls in the client's locked block and in the caller's own memory (where an
// indented entry's inherited value lies), in the current mode.
double ListCallNanoseconds(const BYTE* list)
{
    const int kRounds = 200000;
    std::vector<double> runs;
    for (int run = 0; run < 3; ++run) {
        double start = support::Seconds();
        for (int i = 0; i < kRounds; ++i) {
            char* text;
            WORD length;
            TBXListSize(list, TAMBY_LIST_SIZE_BYTES);
            TBXListItem(list, TAMBY_LIST_ITEM_FLAGS, static_cast<WORD>(i % 3), &text, &length);
        }
        runs.push_back((support::Seconds() - start) / (2.0 * kRounds));
    }
    return bench::Min(runs) * 1e9;
}

void CompareListPlaces(const support::TestClient& client, ClientMode mode)
{
    static const BYTE value[] = {3, 0, 4, 0, 4, 0, 1, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'};
    bench::UseClientMode(client, mode);
    if (TambyInit() != TAMBY_OK)
        return;
    MEMHANDLE memory = 0;
    BYTE* locked = nullptr;
    if (OSMemAlloc(0, sizeof value, &memory) == TAMBY_OK && (locked = static_cast<BYTE*>(OSLockObject(memory)))) {
        memcpy(locked, value, sizeof value);
        BYTE* own = static_cast<BYTE*>(AllocateBlock(sizeof value));
        if (own) {
            memcpy(own, value, sizeof value);
            printf("  text list calls, %s: %.0f ns in a locked block, %.0f ns in the caller's global block\n",
                   bench::ModeName(mode), ListCallNanoseconds(locked), ListCallNanoseconds(own));
        }
        FreeBlock(own);
        OSUnlockObject(memory);
    }
    if (memory)
        OSMemFree(memory);
    TambyTerm();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        return RunFresh(argc, argv);
    support::TestClient client;
    if (!support::CreateClient(&client, "bench-tessik")) {
        printf("cannot create a client folder\n");
        return 1;
    }
    double start = support::Seconds();
    bool ready = bench::WriteTrustingSettings(client) &&
                 bench::WriteMixedView(client.dataDir + "\\" + kMixedFile, bench::kMixedColumns) &&
                 bench::WriteMixedView(client.dataDir + "\\" + kWidestFile, bench::kWidestColumns);
    printf("import against its floor (ratios of runs taken in turn; the views written in %.1f s)\n",
           support::Seconds() - start);
    bench::Goals goals;
    bool ran = ready && ImportAgainstFloor(client, ClientMode::kTrusting, kTrustingGoal, &goals) &&
               ImportAgainstFloor(client, ClientMode::kChecking, kCheckingGoal, &goals);
    if (ran) {
        CompareListPlaces(client, ClientMode::kChecking);
        CompareListPlaces(client, ClientMode::kTrusting);
    }
    // The rest measures the import, not the client: the fresh processes inherit the mode.
    bench::UseClientMode(client, ClientMode::kTrusting);
    ran = ran && Drift(&goals) && Largest(client, &goals);
    if (ran)
        goals.Print();
    support::RemoveTree(client.dir.substr(0, client.dir.find_last_of('\\')));
    return ran ? 0 : 1;
}
