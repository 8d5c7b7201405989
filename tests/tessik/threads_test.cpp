// One call at a time, from any thread: the calls of an import may come from different
// threads, one after another; a call that overlaps a running one (another thread's, or
// one re-entered from the warning box's message loop) is refused and changes nothing.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/importfixture.h"
#include "tests/support/registry.h"
#include "tests/support/scratch.h"

using namespace tessiktest;

namespace {

const char kFile[] = "threads.tdb";
const char kView[] = "v";
const DWORD kUntouchedCount = 0xDEADBEEF;
ViewCellTable* const kUntouched = reinterpret_cast<ViewCellTable*>(0x1234);
const char* const kWorkKey = "SOFTWARE\\Pivra\\Ploxa\\97.0\\Paths\\Work";

// Top-level entries with text lists, each followed by indented entries that inherit
// them (an empty value shows the top-level entry's), read a few entries at a time.
json ListsView(int groups, const std::string& longText = std::string())
{
    json columns = json::array({Column("List"), Column("Name"), Column("Count")});
    std::vector<json> entries;
    for (int g = 0; g < groups; ++g) {
        std::string n = std::to_string(g);
        entries.push_back(Entry({{{"textlist", {"a" + n, "b" + n, "c" + n}}}, Text("top " + n), Number(g)}, 0));
        entries.push_back(Entry({nullptr, Text(longText.empty() ? "child " + n : longText), nullptr}, 1));
        entries.push_back(Entry({nullptr, nullptr, Number(g + 0.5)}, 2));
    }
    return Database(json::array({View(kView, columns, entries)}));
}

// fn on a thread of its own, waited for.
void OnOtherThread(const std::function<void()>& fn)
{
    struct Call {
        static DWORD WINAPI Run(LPVOID parameter)
        {
            (*static_cast<const std::function<void()>*>(parameter))();
            return 0;
        }
    };
    HANDLE thread = CreateThread(nullptr, 0, Call::Run, const_cast<std::function<void()>*>(&fn), 0, nullptr);
    ASSERT_NE(nullptr, thread);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 60000));
    CloseHandle(thread);
}

// Bytes of the busy blocks of the process heap, where the cells and tables live.
SIZE_T ProcessHeapBytes()
{
    HANDLE heap = GetProcessHeap();
    SIZE_T bytes = 0;
    if (!HeapLock(heap))
        return 0;
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
            bytes += entry.cbData;
    }
    HeapUnlock(heap);
    return bytes;
}

// The three calls made while another call runs, each refused untouched.
struct Refusal {
    int make = -1;
    DWORD columns = kUntouchedCount;
    DWORD rows = kUntouchedCount;
    int get = -1;
    ViewCellTable* table = kUntouched;
    int term = -1;

    void Call()
    {
        make = MakeRangeFromView("", kFile, kView, &columns, &rows);
        get = GetViewEntry(&table);
        term = TermTessik();
    }
    // "" when every call was refused as it must be.
    std::string Fault() const
    {
        if (make != TESSIK_FAILED || columns != kUntouchedCount || rows != kUntouchedCount)
            return "MakeRangeFromView gave " + std::to_string(make) + " or wrote the counts";
        if (get != TESSIK_FAILED || table != kUntouched)
            return "GetViewEntry gave " + std::to_string(get) + " or wrote the table";
        if (term != 0)
            return "TermTessik gave " + std::to_string(term);
        return "";
    }
};

class TessikThreads : public ImportFixture {
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        Settings("EntriesPerRead=7\r\n");
        Build(kFile, ListsView(100));
        single = Import(kFile, kView);
        ASSERT_EQ(TESSIK_OK, single.get);
        ResetDiagnostics();
    }

    ImportResult single;  // the table as a host on one thread gets it
};

}  // namespace

// Each call of an import on the thread the case names (0: this one); the table is read
// here, and every TermTessik frees what the import made, wherever it ran.
TEST_F(TessikThreads, TheCallsOfAnImportRunOnAnyThread)
{
    struct Case {
        const char* name;
        int makeThread, getThread, termThread;  // calls with the same number share a thread
    } cases[] = {
        {"a worker imports, this thread reads and ends", 1, 1, 0},
        {"each call on a thread of its own", 1, 2, 3},
    };
    const int kRounds = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SIZE_T before = 0;
        for (int round = 0; round <= kRounds; ++round) {
            if (round == 1)
                before = ProcessHeapBytes();  // after one round has made what lasts
            DWORD columns = kUntouchedCount, rows = kUntouchedCount;
            ViewCellTable* table = nullptr;
            int make = -1, get = -1, term = -1;
            std::function<void()> steps[] = {
                [&] { make = MakeRangeFromView("", kFile, kView, &columns, &rows); },
                [&] { get = GetViewEntry(&table); },
                [&] { term = TermTessik(); },
            };
            auto run = [&](int thread, std::function<void()>& step) {
                if (thread == 0)
                    step();
                else
                    OnOtherThread(step);
            };
            if (c.makeThread == c.getThread && c.makeThread != 0) {
                OnOtherThread([&] {
                    steps[0]();
                    steps[1]();
                });
            } else {
                run(c.makeThread, steps[0]);
                run(c.getThread, steps[1]);
            }
            ASSERT_EQ(TESSIK_OK, make) << "round " << round;
            ASSERT_EQ(TESSIK_OK, get) << "round " << round;
            EXPECT_EQ(single.columns, columns);
            EXPECT_EQ(single.rows, rows);
            ASSERT_NE(nullptr, table);
            ASSERT_EQ(single.table.slots, CopyTable(table, rows, columns).slots) << "round " << round;
            run(c.termThread, steps[2]);
            EXPECT_EQ(0, term);
            ExpectNothingHeld("round " + std::to_string(round));
        }
        // A leak of each round's table would be over a megabyte by now.
        SIZE_T after = ProcessHeapBytes();
        EXPECT_LE(after, before + 64 * 1024) << "process heap bytes after " << kRounds << " rounds, from " << before;
    }
}

namespace {

struct RandomCaller {
    const ImportResult* expected = nullptr;
    DWORD until = 0;  // tick count
    unsigned seed = 0;
    int calls[3] = {};
    int refusedMakes = 0;
    std::string fault;  // the first one seen

    unsigned Next()
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    }
};

// The three exports in random order until the time is up, the tables never read: only
// results the exports document, and nothing written by a refused call.
DWORD WINAPI CallAtRandom(LPVOID parameter)
{
    auto* run = static_cast<RandomCaller*>(parameter);
    while (run->fault.empty() && static_cast<LONG>(GetTickCount() - run->until) < 0) {
        unsigned which = run->Next() % 3;
        ++run->calls[which];
        if (which == 0) {
            DWORD columns = kUntouchedCount, rows = kUntouchedCount;
            int make = MakeRangeFromView("", kFile, kView, &columns, &rows);
            if (make == TESSIK_FAILED && (columns != kUntouchedCount || rows != kUntouchedCount))
                run->fault = "a refused MakeRangeFromView wrote the counts";
            else if (make == TESSIK_OK && (columns != run->expected->columns || rows != run->expected->rows))
                run->fault = "MakeRangeFromView gave other counts";
            else if (make != TESSIK_OK && make != TESSIK_FAILED)
                run->fault = "MakeRangeFromView gave " + std::to_string(make);
            run->refusedMakes += make == TESSIK_FAILED;
        } else if (which == 1) {
            ViewCellTable* table = kUntouched;
            int get = GetViewEntry(&table);
            if (get == TESSIK_OK && (table == kUntouched || table == nullptr))
                run->fault = "GetViewEntry gave 0 and no table";
            else if (get != TESSIK_OK && get != TESSIK_FAILED)
                run->fault = "GetViewEntry gave " + std::to_string(get);
            else if (get == TESSIK_FAILED && table != kUntouched && table != nullptr)
                run->fault = "GetViewEntry gave 5 and a table";
        } else if (TermTessik() != 0) {
            run->fault = "TermTessik gave other than 0";
        }
        if (run->Next() % 4 == 0)
            Sleep(0);
    }
    return 0;
}

}  // namespace

// Eight threads calling at once: the overlapping calls are refused, the others run one
// at a time; one TermTessik afterwards ends whatever they left.
TEST_F(TessikThreads, EightThreadsCallingAtRandomLeaveNothingBehind)
{
    const int kThreads = 8;
    RandomCaller runs[kThreads];
    HANDLE threads[kThreads];
    const DWORD until = GetTickCount() + 3000;
    for (int t = 0; t < kThreads; ++t) {
        runs[t].expected = &single;
        runs[t].until = until;
        runs[t].seed = 7919u * (t + 1);
        threads[t] = CreateThread(nullptr, 0, CallAtRandom, &runs[t], 0, nullptr);
        ASSERT_NE(nullptr, threads[t]);
    }
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(kThreads, threads, TRUE, 120000));
    int calls = 0, refusedMakes = 0;
    for (int t = 0; t < kThreads; ++t) {
        CloseHandle(threads[t]);
        SCOPED_TRACE("thread " + std::to_string(t + 1));
        EXPECT_EQ("", runs[t].fault);
        calls += runs[t].calls[0] + runs[t].calls[1] + runs[t].calls[2];
        refusedMakes += runs[t].refusedMakes;
    }
    RecordProperty("calls", calls);
    RecordProperty("refusedMakes", refusedMakes);

    EXPECT_EQ(0, TermTessik());
    ExpectNothingHeld("the threads' calls and one TermTessik");
    ImportResult after = Import(kFile, kView);
    EXPECT_EQ(TESSIK_OK, after.get) << "an import after them";
    EXPECT_EQ(single.table.slots, after.table.slots);
}

namespace {

// A timer set when the warning box opens; its calls run inside the box's message loop,
// on this thread or on another one while this one waits. Later boxes (those of a
// re-entered GetViewEntry that was wrongly let in) are closed at once, so that a broken
// refusal fails the test instead of leaving it waiting on a box.
struct ReentryProbe {
    bool otherThread = false;
    HWND box = nullptr;
    bool called = false;
    int laterBoxes = 0;
    Refusal calls;
};
ReentryProbe* probe;

void CALLBACK CallFromTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (probe->otherThread)
        OnOtherThread([] { probe->calls.Call(); });
    else
        probe->calls.Call();
    probe->called = true;
    PostMessageA(probe->box, WM_COMMAND, IDOK, 0);
}

LRESULT CALLBACK WatchForBox(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && probe) {
        char className[32];
        GetClassNameA(reinterpret_cast<HWND>(wParam), className, sizeof className);
        if (lstrcmpA(className, "#32770") == 0) {
            if (!probe->box) {
                probe->box = reinterpret_cast<HWND>(wParam);
                SetTimer(nullptr, 0, 10, CallFromTimer);
            } else if (reinterpret_cast<HWND>(wParam) != probe->box) {
                ++probe->laterBoxes;
                PostMessageA(reinterpret_cast<HWND>(wParam), WM_COMMAND, IDOK, 0);
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// The warning box of a long cell runs a message loop inside GetViewEntry; a call made
// there, on this thread or another, is refused and the import goes on unharmed.
TEST_F(TessikThreads, ACallWhileTheWarningBoxIsOpenIsRefused)
{
    ASSERT_TRUE(support::DeleteRegistryTree(HKEY_CURRENT_USER, kWorkKey));
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(support::ScratchDir("tessik-threads").c_str()));
    Build(kFile, ListsView(3, std::string(600, 'x')));
    boxes.reset();
    for (bool otherThread : {false, true}) {
        SCOPED_TRACE(otherThread ? "from another thread" : "re-entered on this thread");
        ReentryProbe seen;
        seen.otherThread = otherThread;
        probe = &seen;
        HHOOK hook = SetWindowsHookExA(WH_CBT, WatchForBox, nullptr, GetCurrentThreadId());
        ASSERT_NE(nullptr, hook);

        DWORD columns = 0, rows = 0;
        ASSERT_EQ(TESSIK_OK, Make(kFile, kView, &columns, &rows));
        ViewCellTable* table = nullptr;
        EXPECT_EQ(TESSIK_OK, Get(&table));
        UnhookWindowsHookEx(hook);
        probe = nullptr;

        EXPECT_NE(nullptr, seen.box) << "the warning box";
        EXPECT_TRUE(seen.called) << "the timer ran in the box's loop";
        EXPECT_EQ("", seen.calls.Fault());
        EXPECT_EQ(0, seen.laterBoxes) << "boxes of a re-entered import";
        ASSERT_NE(nullptr, table);
        EXPECT_EQ(rows * columns, table->slotCount);
        std::string cut = "'" + std::string(511, 'x');
        EXPECT_EQ(cut, std::string(table->slots[rows + 2])) << "the first long cell, whole after the refused calls";
        EXPECT_EQ("'a0,b0,c0", std::string(table->slots[2])) << "an inherited list";
        EXPECT_EQ(0, Term());
    }
    SetCurrentDirectoryA(previous);
}
