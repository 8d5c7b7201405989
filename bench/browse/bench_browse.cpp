// Times a whole browse, GetDBInfoFromDesktop with OK pressed from a timer as soon as the
// dialog is up, on workspaces of 1 x 1, 20 x 20 and 20 x 500 (pages x databases a page),
// against the floor of a browse measured in the same process: the same workspace file
// read through the client (header, pages, the database entries in the reader's chunks,
// their titles translated) and the same items inserted, sorted, into the tree control
// of a plain modal dialog, closed by the same timer.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/benchclient.h"
#include "bench/common/figure.h"
#include "corvane/client/tambyapi.h"
#include "corvane/client/workspace_layout.h"
#include "include/corvane_tessik.h"
#include "tambylib/format/bytereader.h"
#include "tambylib/writer/tambywriter.h"
#include "tests/support/clock.h"
#include "tests/support/dialog.h"

namespace {

// main writes a workspace for each size and hands it to Measure, which alternates browse and floor
// runs so that the two halves of a ratio are taken close together. Both go through TimedWithOk,
// whose timer ends the dialog. The floor dialog reads and inserts while it initializes, so that
// work falls inside the timed call. The client must be installed and the tree view class
// registered before the first run. A failed run marks its Figures, and main stops after that size.
const int kRuns = 7;
// The largest median ratio that meets the goal: a browse of 3 s over a floor of 2 s gives 1.5 and
// still passes.
const double kGoal = 1.5;
const int kTreeId = 800;
const unsigned long kBufferSize = 260;

struct Size {
    int pages;
    int databasesPerPage;
};
const Size kSizes[] = {{1, 1}, {20, 20}, {20, 500}};

// Half the databases on a server, half local, with Japanese titles, in an order that
// the tree's sort changes.
bool WriteWorkspace(const std::string& path, const Size& size)
{
    tambywriter::Workspace workspace;
    for (int p = 0; p < size.pages; ++p) {
        tambywriter::WorkspacePage page;
        page.name = u8"ページ " + std::to_string(p + 1);
        workspace.pages.push_back(page);
    }
    for (int p = 0; p < size.pages; ++p) {
        for (int d = 0; d < size.databasesPerPage; ++d) {
            tambywriter::WorkspaceDatabase database;
            // Page numbers fit a BYTE here, as the largest size has 20 pages.
            database.page = static_cast<BYTE>(p);
            // 7919 shares no factor with 20 or 500, so each number comes up once a page. With 20
            // databases, d = 0, 1, 2 give 0, 19, 18.
            int number = (d * 7919) % size.databasesPerPage;
            database.title = u8"データベース " + std::to_string(number);
            // Even d is local, so the 1 x 1 workspace holds just a local database.
            database.server = d % 2 ? "srv01" : "";
            database.file = "bench\\db" + std::to_string(p) + "_" + std::to_string(d) + ".tdb";
            workspace.databases.push_back(database);
        }
    }
    tambywriter::Error error;
    if (!tambywriter::WriteWorkspace(path, workspace, &error)) {
        printf("cannot write %s: %s %s\n", path.c_str(), error.path.c_str(), error.message.c_str());
        return false;
    }
    return true;
}

// The timer that presses OK on the first visible dialog of this thread, once.
void CALLBACK PressOk(HWND, UINT, UINT_PTR timer, DWORD)
{
    // A tick that finds no visible dialog leaves the timer running, so the next tick tries again.
    for (HWND dialog : support::ThreadDialogs()) {
        if (IsWindowVisible(dialog)) {
            // Stopped before the click, so that later ticks do not press OK on another dialog.
            KillTimer(nullptr, timer);
            support::ClickButton(dialog, IDOK);
            return;
        }
    }
}

// Runs a modal call with the OK timer on; its seconds.
template <typename Call>
double TimedWithOk(Call call)
{
    double start = support::Seconds();
    // A timer without a window still fires inside the modal call, because the dialog's own message
    // loop dispatches it.
    UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, PressOk);
    call();
    double seconds = support::Seconds() - start;
    // Needed when the call returned without showing a dialog; if PressOk already stopped the
    // timer, this does nothing.
    KillTimer(nullptr, timer);
    MSG pending;
    // KillTimer leaves a WM_TIMER that is already queued, which the next dialog's loop would
    // otherwise receive.
    while (PeekMessageA(&pending, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
    return seconds;
}

// ---- the floor -------------------------------------------------------------------------

struct FloorPage {
    std::string title;
    std::vector<std::string> databases;
};

// The field may fill its whole width without a terminator, so its length is bounded by width. The
// result is built from the returned count, capped to the buffer.
std::string Translated(const char* text, size_t width)
{
    char out[PATH_PART_SIZE];
    WORD length = static_cast<WORD>(strnlen(text, width));
    WORD written = OSTranslate(TAMBY_TRANSLATE_FROM_CLIENT, text, length, out, sizeof out - 1);
    return std::string(out, std::min<WORD>(written, sizeof out - 1));
}

// Locks a block the client read, hands its bytes to use, and frees it.
template <typename Use>
bool WithObject(DBHANDLE db, NOTEID id, DWORD offset, DWORD length, Use use)
{
    MEMHANDLE memory = 0;
    if (TBXDbReadObject(db, id, offset, length, &memory) != TAMBY_OK)
        return false;
    const BYTE* bytes = static_cast<const BYTE*>(OSLockObject(memory));
    // The bytes are valid only during this call; use must copy what it wants to keep.
    if (bytes)
        use(bytes);
    OSUnlockObject(memory);
    OSMemFree(memory);
    return bytes != nullptr;
}

// The pages and their database titles, read as the browse reads them.
bool ReadWorkspace(const std::string& path, std::vector<FloorPage>* pages)
{
    if (TambyInit() != TAMBY_OK)
        return false;
    DBHANDLE db = 0;
    NOTEID id = 0;
    WORD databases = 0, pageCount = 0;
    // The chain stops at the first failure, which leaves both counts at 0, so nothing below is
    // read.
    bool read = TBXDbOpen(path.c_str(), &db) == TAMBY_OK &&
                TBXDbGetSpecialNoteID(db, TAMBY_SPECIAL_WORKSPACE, &id) == TAMBY_OK &&
                WithObject(db, id, 0, WS_HEADER_SIZE, [&](const BYTE* header) {
                    databases = tambyfmt::WordAt(header, WS_HEADER_DATABASES);
                    pageCount = tambyfmt::WordAt(header, WS_HEADER_PAGES);
                });
    // Pages past the limit are dropped from the result, though they still take up room in the
    // file.
    WORD slots = std::min<WORD>(pageCount, DESKTOP_MAX_PAGES);
    pages->assign(slots, FloorPage());
    read = read && WithObject(db, id, WS_PAGES_OFFSET, slots * WS_PAGE_SIZE, [&](const BYTE* bytes) {
               for (WORD p = 0; p < slots; ++p) {
                   const char* name = reinterpret_cast<const char*>(bytes + p * WS_PAGE_SIZE + WS_PAGE_NAME);
                   (*pages)[p].title = Translated(name, WS_PAGE_NAME_WIDTH);
               }
           });
    // The entries follow all the pages in the file, so this skips pageCount of them and not just
    // the slots kept.
    DWORD offset = WS_PAGES_OFFSET + WS_PAGE_SIZE * pageCount;
    // A failed chunk ends the loop. The last chunk may be shorter, as n never exceeds what
    // remains.
    for (DWORD remaining = databases; read && remaining > 0;) {
        DWORD n = std::min<DWORD>(remaining, DESKTOP_CHUNK_ENTRIES);
        read = WithObject(db, id, offset, n * WS_ENTRY_SIZE, [&](const BYTE* bytes) {
            for (DWORD k = 0; k < n; ++k) {
                const BYTE* entry = bytes + k * WS_ENTRY_SIZE;
                BYTE page = entry[WS_ENTRY_PAGE];
                // An entry that names a page outside the kept ones is skipped; it would then be
                // missing from the item count that Measure checks.
                if (page < pages->size())
                    (*pages)[page].databases.push_back(
                        Translated(reinterpret_cast<const char*>(entry + WS_ENTRY_TITLE), WS_ENTRY_TITLE_WIDTH));
            }
        });
        offset += n * WS_ENTRY_SIZE;
        remaining -= n;
    }
    // db stays 0 when the open failed, and then there is nothing to close; TambyTerm still has to
    // match the TambyInit that succeeded.
    if (db)
        TBXDbClose(db);
    TambyTerm();
    return read;
}

HTREEITEM InsertText(HWND tree, HTREEITEM parent, const std::string& text)
{
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    // Items are appended unsorted; the caller sorts a page's children once, after the last insert.
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    // The structure wants a writable pointer, but an insert only reads the text and the control
    // keeps its own copy.
    insert.item.pszText = const_cast<char*>(text.c_str());
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

struct FloorRun {
    std::string path;
    bool read = false;
    size_t items = 0;
};

INT_PTR CALLBACK FloorDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // Points to the FloorRun in Measure, which outlives the modal call.
        FloorRun* run = reinterpret_cast<FloorRun*>(lParam);
        HWND tree = GetDlgItem(dialog, kTreeId);
        std::vector<FloorPage> pages;
        run->read = ReadWorkspace(run->path, &pages);
        HTREEITEM first = nullptr;
        for (const FloorPage& page : pages) {
            // A page without databases gets no tree item and does not count.
            if (page.databases.empty())
                continue;
            HTREEITEM item = InsertText(tree, TVI_ROOT, page.title);
            for (const std::string& title : page.databases)
                InsertText(tree, item, title);
            // Counts the page itself too: a page of 500 databases adds 501.
            run->items += 1 + page.databases.size();
            SendMessageA(tree, TVM_SORTCHILDREN, FALSE, reinterpret_cast<LPARAM>(item));
            // Selects once, under the first page that has databases. It must follow that page's
            // sort, or the child picked would be the first one inserted instead of the first in
            // order.
            if (!first) {
                first = reinterpret_cast<HTREEITEM>(
                    SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
                SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
            }
        }
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        // This value becomes the result of the dialog call, so a Cancel shows up in Measure as a
        // failed run.
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// An in-memory dialog template shaped as the browse dialog: OK, Cancel and a tree.
class Template {
public:
    // The order of the calls is the layout Windows expects: header, title, point size and typeface
    // (present because of DS_SETFONT), then the items.
    Template()
    {
        // The dialog's font, as the browse dialog's: "ＭＳ Ｐゴシック".
        static const wchar_t kFont[] = L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF";
        // The 3 must equal the number of Item calls below.
        Header(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 3, 202, 125);
        Text(L"floor");
        Word(9);
        Text(kFont);
        Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 158, 4, 40, 12, IDOK, L"Button", L"OK");
        Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 158, 20, 40, 12, IDCANCEL, L"Button", L"Cancel");
        Item(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_DISABLEDRAGDROP, 4, 4, 150, 117, kTreeId,
             WC_TREEVIEWW, L"");
    }
    // Points into the vector, so it holds only while this object lives.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words.data()); }

private:
    void Word(WORD w) { words.push_back(w); }
    // The low word goes first, as a DWORD lies in memory on Windows.
    void Dword(DWORD d)
    {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void Text(const wchar_t* text)
    {
        for (; *text; ++text)
            Word(static_cast<WORD>(*text));
        Word(0);
    }
    void Header(DWORD style, WORD items, short cx, short cy)
    {
        Dword(style);
        Dword(0);
        Word(items);
        Word(0);
        Word(0);
        Word(cx);
        Word(cy);
        Word(0);  // no menu
        Word(0);  // the default class
    }
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, const wchar_t* windowClass,
              const wchar_t* text)
    {
        // Two words make a DWORD, so an odd count gets one zero word. The header, title and font
        // take 27 words, so the first item starts at word 28.
        while (words.size() % 2)  // items start on a DWORD boundary
            Word(0);
        Dword(style);
        Dword(0);
        Word(x);
        Word(y);
        Word(cx);
        Word(cy);
        Word(id);
        Text(windowClass);
        Text(text);
        Word(0);  // no creation data
    }
    std::vector<WORD> words;
};

// ---- the runs ------------------------------------------------------------------------

struct Figures {
    std::vector<double> browse, floor, ratios;  // ratios of the runs' browse and floor
    // One bad run fails the whole size, since its times would not compare like with like.
    bool failed = false;
};

void Measure(const std::string& workspace, const Size& size, Figures* figures)
{
    // Built once, outside the timed calls, so its cost is not part of the floor.
    const Template dialog;
    for (int run = 0; run < kRuns; ++run) {
        std::string server(kBufferSize, '\0'), file(kBufferSize, '\0');
        int result = 0;
        double browse = TimedWithOk(
            [&] { result = GetDBInfoFromDesktop(&server[0], kBufferSize, &file[0], kBufferSize); });
        // An empty server is no failure, as a local database has none; an empty file means nothing
        // was chosen.
        if (result != 1 || file[0] == '\0')
            figures->failed = true;

        FloorRun floorRun;
        floorRun.path = workspace;
        INT_PTR ended = 0;
        double floor = TimedWithOk([&] {
            ended = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialog.Get(), nullptr, FloorDialog,
                                            reinterpret_cast<LPARAM>(&floorRun));
        });
        // Each page counts as an item beside its databases: 2 for 1 x 1, 420 for 20 x 20 and
        // 10,020 for 20 x 500.
        size_t expected = static_cast<size_t>(size.pages) * (size.databasesPerPage + 1);
        if (ended != IDOK || !floorRun.read || floorRun.items != expected)
            figures->failed = true;

        figures->browse.push_back(browse);
        figures->floor.push_back(floor);
        // A floor of zero gives a ratio of 0 instead of a division by zero.
        figures->ratios.push_back(floor > 0 ? browse / floor : 0);
    }
}

}  // namespace

int main()
{
    // The floor's dialog cannot be created unless the tree view's window class is registered
    // first.
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    // Lives until main returns, so its destructor removes the registration on the early returns as
    // well.
    bench::RegisteredClient installed;
    if (!installed.Install("bench-browse"))
        return 1;

    printf(
        "browse: GetDBInfoFromDesktop, OK pressed from a timer, against the floor (the workspace read through"
        " the client into a plain dialog's tree), %d runs each\n",
        kRuns);
    // The same file is written again for each size, so a browse sees one workspace at a time.
    const std::string workspace = installed.client.dataDir + "\\" + WORKSPACE_FILE_NAME;
    bench::Goals goals;
    for (const Size& size : kSizes) {
        if (!WriteWorkspace(workspace, size))
            return 1;
        Figures measured;
        Measure(workspace, size, &measured);
        printf("  %d x %d: browse %s s, floor %s s\n", size.pages, size.databasesPerPage,
               bench::MinMedian(measured.browse).c_str(), bench::MinMedian(measured.floor).c_str());
        if (measured.failed) {
            printf("  failed: the browse or the floor did not end with OK on every database\n");
            return 1;
        }
        std::string name = "browse / floor, " + std::to_string(size.pages) + " x " +
                           std::to_string(size.databasesPerPage);
        goals.Figure(name, measured.ratios, kGoal);
    }
    goals.Print();
    // A missed goal is only printed; the exit code tells whether the runs worked.
    return 0;
}
