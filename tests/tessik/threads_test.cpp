// One import at a time: the thread whose MakeRangeFromView claimed the import state
// keeps it until its TermTessik; the calls of other threads, and calls re-entered from
// the warning box's message loop, are refused and leave that import alone.
#include <windows.h>

#include <functional>
#include <optional>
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

// A whole import through the exports alone (no checks that need the test's thread):
// the cells, or nullopt when a call failed.
std::optional<std::vector<std::optional<std::string>>> PlainImport()
{
    DWORD columns = 0, rows = 0;
    ViewCellTable* table = nullptr;
    std::optional<std::vector<std::optional<std::string>>> cells;
    if (MakeRangeFromView("", kFile, kView, &columns, &rows) == TESSIK_OK && GetViewEntry(&table) == TESSIK_OK)
        cells = CopySlots(table);
    TermTessik();
    return cells;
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

// The three calls of a thread that does not hold the claim, each refused untouched.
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
        Settings("EntriesPerRead=2\r\n");
        Build(kFile, ListsView(12));
        single = Import(kFile, kView);
        ASSERT_EQ(TESSIK_OK, single.get);
        ResetDiagnostics();
    }

    ImportResult single;  // the table as a host on one thread gets it
};

struct WorkerRun {
    const ImportResult* expected = nullptr;
    int imports = 0;
    int refused = 0;
    std::string fault;  // the first one seen
};

// Full imports until kImports succeeded; a refused MakeRangeFromView is retried, and
// the refused thread's GetViewEntry and TermTessik must leave the holder's import alone.
DWORD WINAPI ImportRepeatedly(LPVOID parameter)
{
    const int kImports = 40;
    auto* run = static_cast<WorkerRun*>(parameter);
    const ImportResult& expected = *run->expected;
    while (run->imports < kImports && run->fault.empty()) {
        DWORD columns = kUntouchedCount, rows = kUntouchedCount;
        int make = MakeRangeFromView("", kFile, kView, &columns, &rows);
        if (make == TESSIK_FAILED) {
            Refusal refusal;
            refusal.make = make;
            refusal.columns = columns;
            refusal.rows = rows;
            refusal.get = GetViewEntry(&refusal.table);
            refusal.term = TermTessik();
            if (!refusal.Fault().empty())
                run->fault = "refused import " + std::to_string(run->imports + 1) + ": " + refusal.Fault();
            ++run->refused;
            Sleep(1);
            continue;
        }
        ViewCellTable* table = nullptr;
        int get = make == TESSIK_OK ? GetViewEntry(&table) : -1;
        if (make != TESSIK_OK || columns != expected.columns || rows != expected.rows || get != TESSIK_OK) {
            run->fault = "import " + std::to_string(run->imports + 1) + ": MakeRangeFromView " + std::to_string(make) +
                         ", GetViewEntry " + std::to_string(get);
            TermTessik();
            break;
        }
        if (table->headerSize != expected.table.headerSize || table->slotCount != expected.table.slotCount ||
            CopySlots(table) != expected.table.slots)
            run->fault = "import " + std::to_string(run->imports + 1) + ": the table differs";
        Sleep(1);  // the others try meanwhile
        if (run->fault.empty() && CopySlots(table) != expected.table.slots)
            run->fault = "import " + std::to_string(run->imports + 1) + ": the table changed before TermTessik";
        TermTessik();
        ++run->imports;
    }
    return 0;
}

}  // namespace

TEST_F(TessikThreads, FourThreadsImportTurnByTurn)
{
    const int kThreads = 4;
    WorkerRun runs[kThreads];
    HANDLE threads[kThreads];
    for (int t = 0; t < kThreads; ++t) {
        runs[t].expected = &single;
        threads[t] = CreateThread(nullptr, 0, ImportRepeatedly, &runs[t], 0, nullptr);
        ASSERT_NE(nullptr, threads[t]);
    }
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(kThreads, threads, TRUE, 100000));
    int refused = 0;
    for (int t = 0; t < kThreads; ++t) {
        CloseHandle(threads[t]);
        SCOPED_TRACE("thread " + std::to_string(t + 1));
        EXPECT_EQ("", runs[t].fault);
        EXPECT_EQ(40, runs[t].imports);
        refused += runs[t].refused;
    }
    RecordProperty("refused", refused);
    ExpectNothingHeld("the threads' imports");
    // Nothing of theirs is left to block the next import.
    EXPECT_EQ(single.table.slots, Import(kFile, kView).table.slots);
}

// Each step runs while this thread holds the claim at the step's point of the import.
TEST_F(TessikThreads, AnotherThreadIsRefusedWhileTheClaimIsHeld)
{
    struct Case {
        const char* name;
        bool get;  // GetViewEntry before the other thread calls
    } cases[] = {
        {"after MakeRangeFromView", false},
        {"after GetViewEntry", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD columns = 0, rows = 0;
        ASSERT_EQ(TESSIK_OK, Make(kFile, kView, &columns, &rows));
        ViewCellTable* table = nullptr;
        if (c.get) {
            ASSERT_EQ(TESSIK_OK, Get(&table));
        }
        Refusal other;
        OnOtherThread([&] { other.Call(); });
        EXPECT_EQ("", other.Fault());
        if (!c.get) {
            ASSERT_EQ(TESSIK_OK, Get(&table));
        }
        EXPECT_EQ(single.table.slots, CopySlots(table)) << "the holder's table";
        EXPECT_EQ(0, Term());

        // Given up, the claim is the next thread's.
        std::optional<std::vector<std::optional<std::string>>> next;
        OnOtherThread([&] { next = PlainImport(); });
        EXPECT_EQ(single.table.slots, next.value_or(decltype(single.table.slots)()))
            << "the other thread's import after TermTessik";
    }
}

// A thread that ended without TermTessik gives up its claim; the table it was handed
// stays readable (another thread may have it), the next TermTessik frees the rest.
TEST_F(TessikThreads, TheClaimOfAnEndedThreadIsReleased)
{
    struct Case {
        const char* name;
        bool get;
        bool sameThreadTerm;  // the next call on this thread is TermTessik, not an import
    } cases[] = {
        {"ended after MakeRangeFromView, then an import", false, false},
        {"ended after GetViewEntry, then an import", true, false},
        {"ended after GetViewEntry, then TermTessik", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewCellTable* handed = nullptr;
        OnOtherThread([&] {
            DWORD columns = 0, rows = 0;
            ViewCellTable* table = nullptr;
            if (MakeRangeFromView("", kFile, kView, &columns, &rows) == TESSIK_OK && c.get &&
                GetViewEntry(&table) == TESSIK_OK)
                handed = table;
        });
        if (c.get) {
            ASSERT_NE(nullptr, handed);
        }
        if (c.sameThreadTerm) {
            EXPECT_EQ(0, Term());
        } else {
            ImportResult r = Import(kFile, kView);
            EXPECT_EQ(TESSIK_OK, r.get);
            EXPECT_EQ(single.table.slots, r.table.slots);
        }
        if (handed) {
            EXPECT_EQ(single.table.slots, CopySlots(handed)) << "the ended thread's table";
        }
    }
}

namespace {

// A timer set when the warning box opens; its calls run inside the box's message loop.
struct ReentryProbe {
    HWND box = nullptr;
    bool called = false;
    Refusal calls;
};
ReentryProbe* probe;

void CALLBACK CallFromTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    probe->calls.Call();
    probe->called = true;
    PostMessageA(probe->box, WM_COMMAND, IDOK, 0);
}

LRESULT CALLBACK WatchForBox(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && probe && !probe->box) {
        char className[32];
        GetClassNameA(reinterpret_cast<HWND>(wParam), className, sizeof className);
        if (lstrcmpA(className, "#32770") == 0) {
            probe->box = reinterpret_cast<HWND>(wParam);
            SetTimer(nullptr, 0, 10, CallFromTimer);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// The warning box of a long cell runs a message loop inside GetViewEntry; a host timer
// that calls Tessik there is refused and the import goes on unharmed.
TEST_F(TessikThreads, ACallFromTheWarningBoxLoopIsRefused)
{
    ASSERT_TRUE(support::DeleteRegistryTree(HKEY_CURRENT_USER, kWorkKey));
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(support::ScratchDir("tessik-threads").c_str()));
    Build(kFile, ListsView(3, std::string(600, 'x')));
    boxes.reset();
    ReentryProbe seen;
    probe = &seen;
    HHOOK hook = SetWindowsHookExA(WH_CBT, WatchForBox, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);

    DWORD columns = 0, rows = 0;
    ASSERT_EQ(TESSIK_OK, Make(kFile, kView, &columns, &rows));
    ViewCellTable* table = nullptr;
    EXPECT_EQ(TESSIK_OK, Get(&table));
    UnhookWindowsHookEx(hook);
    probe = nullptr;
    SetCurrentDirectoryA(previous);

    EXPECT_NE(nullptr, seen.box) << "the warning box";
    EXPECT_TRUE(seen.called) << "the timer ran in the box's loop";
    EXPECT_EQ("", seen.calls.Fault());
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(rows * columns, table->slotCount);
    std::string cut = "'" + std::string(511, 'x');
    EXPECT_EQ(cut, std::string(table->slots[rows + 2])) << "the first long cell, whole after the refused calls";
    EXPECT_EQ("'a0,b0,c0", std::string(table->slots[2])) << "an inherited list";
    EXPECT_EQ(0, Term());
}
