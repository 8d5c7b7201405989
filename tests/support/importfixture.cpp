// Tessik test helpers.
#include "importfixture.h"

#include "diagnostics.h"
#include "fixture.h"
#include "importtable.h"
#include "scratch.h"

namespace tessiktest {

// Builds JSON databases for a test client, calls the library's three exports on them and checks
// after each wrapped call that the client holds nothing. Import is the usual path: Make gives the
// table's size, Get gives the table, CopyTable takes it over, and Term ends the run. A thread hook
// records and dismisses message boxes for as long as the fixture's catcher lives, through one
// vector shared by the hook procedure and the catcher.
json Column(const std::string& title, std::optional<std::string> formula, int flags)
{
    json column = {{"item", "Item"}, {"title", title}, {"flags", flags}};
    if (formula)
        column["formula"] = *formula;
    return column;
}

json View(const std::string& name, const json& columns, const json& entries)
{
    return {{"name", name}, {"columns", columns}, {"entries", entries}};
}

json Entry(const std::vector<json>& values, int level)
{
    return {{"level", level}, {"values", json(values)}};
}

json Text(const std::string& utf8) { return {{"text", utf8}}; }
json Number(double value) { return {{"number", value}}; }

json Database(const json& views)
{
    return {{"kind", "database"}, {"title", "test"}, {"views", views}};
}

TAMBY_DIAGNOSTICS Diagnostics()
{
    TAMBY_DIAGNOSTICS diagnostics;
    EXPECT_TRUE(support::ReadClientDiagnostics(&diagnostics)) << "TAMBYLIB.dll exports TambyDiagnostics";
    return diagnostics;
}

// A failed assertion leaves only this function; the calling test goes on.
void ResetDiagnostics()
{
    ASSERT_TRUE(support::ResetClientDiagnostics()) << "TAMBYLIB.dll exports TambyDiagReset";
}

void ExpectNothingHeld(const std::string& after)
{
    EXPECT_TRUE(support::ClientHoldsNothing()) << "client diagnostics after " << after;
}

const std::optional<std::string>& Table::At(DWORD row, DWORD column) const
{
    // Gives the returned reference something lasting to point at. A position outside the table
    // therefore looks the same as a null slot.
    static const std::optional<std::string> outside;
    if (row < 1 || row > rows || column < 1 || column > columns)
        return outside;
    // Columns lie one after another: with 3 rows, row 2 of column 2 is slot (2 - 1) * 3 + (2 - 1)
    // = 4.
    return slots[(column - 1) * rows + (row - 1)];
}

std::vector<std::string> Table::Row(DWORD row) const
{
    std::vector<std::string> texts;
    for (DWORD column = 1; column <= columns; ++column) {
        const auto& cell = At(row, column);
        texts.push_back(cell ? *cell : "<null>");
    }
    return texts;
}

Table CopyTable(const ViewCellTable* table, DWORD rows, DWORD columns)
{
    Table copy;
    copy.rows = rows;
    copy.columns = columns;
    if (!table)
        return copy;
    copy.headerSize = table->headerSize;
    copy.zero = table->zero;
    copy.slotCount = table->slotCount;
    for (BYTE b : table->reserved)
        EXPECT_EQ(0, b) << "reserved header bytes are zero";
    copy.slots = CopySlots(table);
    return copy;
}

std::vector<std::optional<std::string>> CopySlots(const ViewCellTable* table)
{
    std::vector<std::optional<std::string>> slots;
    for (DWORD i = 0; i < table->slotCount; ++i) {
        const char* cell = table->slots[i];
        slots.push_back(cell ? std::optional<std::string>(cell) : std::nullopt);
    }
    return slots;
}

const wchar_t kLongCellWarningCaption[] = L"Ploxa Tambyデータ機能";

std::wstring LongCellWarningText(const std::wstring& path)
{
    return L"512バイトを超えるセル入力がありました。入力されたセルと入力されたデータについては"
           L"ログファイルを参照してください。\n" +
           path;
}

namespace {

// The hook procedure has no context argument, so it reaches the list here. Only one catcher may
// exist at a time; null means that none does.
std::vector<MessageBoxCatcher::Box>* caught;

// The box's longest static text, read both ways.
BOOL CALLBACK CollectStatic(HWND child, LPARAM parameter)
{
    char className[32];
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") == 0) {
        wchar_t wide[2048];
        int wideLength = GetWindowTextW(child, wide, sizeof wide / sizeof wide[0]);
        MessageBoxCatcher::Box* box = reinterpret_cast<MessageBoxCatcher::Box*>(parameter);
        if (wideLength > static_cast<int>(box->wideText.size())) {
            char text[4096];
            box->text.assign(text, GetWindowTextA(child, text, sizeof text));
            box->wideText.assign(wide, wideLength);
        }
    }
    return TRUE;
}

LRESULT CALLBACK CatchBox(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && caught) {
        HWND box = reinterpret_cast<HWND>(wParam);
        char className[32];
        GetClassNameA(box, className, sizeof className);
        if (lstrcmpA(className, "#32770") == 0) {
            MessageBoxCatcher::Box record;
            char caption[512];
            caption[GetWindowTextA(box, caption, sizeof caption)] = 0;
            record.caption = caption;
            wchar_t wideCaption[512];
            wideCaption[GetWindowTextW(box, wideCaption, sizeof wideCaption / sizeof wideCaption[0])] = 0;
            record.wideCaption = wideCaption;
            EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&record));
            record.style = GetWindowLongA(box, GWL_STYLE);
            caught->push_back(record);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

MessageBoxCatcher::MessageBoxCatcher()
{
    // The list must exist before the hook is set, and the destructor takes them down in the
    // opposite order.
    caught = new std::vector<Box>;
    hook_ = SetWindowsHookExA(WH_CBT, CatchBox, nullptr, GetCurrentThreadId());
    EXPECT_NE(nullptr, hook_) << "CBT hook for message boxes";
}

MessageBoxCatcher::~MessageBoxCatcher()
{
    if (hook_)
        UnhookWindowsHookEx(hook_);
    delete caught;
    caught = nullptr;
}

// The reference is valid only while the catcher lives.
const std::vector<MessageBoxCatcher::Box>& MessageBoxCatcher::Boxes() const { return *caught; }

namespace {

// The release calls as Tessik imports them: each takes one handle; an unlock answers
// FALSE on failure, the others a status other than 0.
struct Release {
    WORD ordinal;
    const char* name;
    bool boolResult;
    void* real;
};
Release releases[] = {
    {TAMBY_ORD_TBXDbClose, "TBXDbClose", false, nullptr},
    {TAMBY_ORD_TBXNoteClose, "TBXNoteClose", false, nullptr},
    {TAMBY_ORD_TBXIndexClose, "TBXIndexClose", false, nullptr},
    {TAMBY_ORD_OSMemFree, "OSMemFree", false, nullptr},
    {TAMBY_ORD_OSUnlockObject, "OSUnlockObject", true, nullptr},
};
const size_t kReleaseCount = sizeof releases / sizeof releases[0];

struct Refused {
    size_t release;
    DWORD handle;
};
std::vector<Refused>* refused;

// Calls the real release and answers as it did; the real call's raw result is kept in
// a DWORD, as both kinds of result come back in EAX.
DWORD CallRelease(size_t index, DWORD handle)
{
    return reinterpret_cast<DWORD(WINAPI*)(DWORD)>(releases[index].real)(handle);
}

bool Failed(size_t index, DWORD result)
{
    return releases[index].boolResult ? static_cast<BOOL>(result) == FALSE : static_cast<STATUS>(result) != TAMBY_OK;
}

template <size_t Index>
DWORD WINAPI NoteRefused(DWORD handle)
{
    DWORD result = CallRelease(Index, handle);
    if (Failed(Index, result) && refused)
        refused->push_back({Index, handle});
    return result;
}

void* const kNoters[] = {reinterpret_cast<void*>(NoteRefused<0>), reinterpret_cast<void*>(NoteRefused<1>),
                         reinterpret_cast<void*>(NoteRefused<2>), reinterpret_cast<void*>(NoteRefused<3>),
                         reinterpret_cast<void*>(NoteRefused<4>)};
static_assert(sizeof kNoters / sizeof kNoters[0] == kReleaseCount, "one noter per release call");

FARPROC ClientProc(const char* name)
{
    return GetProcAddress(GetModuleHandleA("TAMBYLIB.dll"), name);
}

}  // namespace

void* ClientCallPatches::Patch(WORD ordinal, void* replacement)
{
    void** slot = support::OrdinalImportSlot(GetModuleHandleA("Tessik.dll"), "TAMBYLIB.dll", ordinal);
    if (!slot)
        return nullptr;
    patches_.emplace_back(new support::SlotPatch(slot, replacement));
    return patches_.back()->Original();
}

RefusedReleases::RefusedReleases()
{
    refused = new std::vector<Refused>;
    for (size_t i = 0; i < kReleaseCount; ++i) {
        releases[i].real = patches_.Patch(releases[i].ordinal, kNoters[i]);
        EXPECT_NE(nullptr, releases[i].real) << "Tessik imports " << releases[i].name;
    }
}

RefusedReleases::~RefusedReleases()
{
    patches_.Clear();
    for (Release& release : releases)
        release.real = nullptr;
    delete refused;
    refused = nullptr;
}

bool RefusedReleases::Installed() const
{
    for (const Release& release : releases) {
        if (!release.real)
            return false;
    }
    return true;
}

void RefusedReleases::Repeat()
{
    if (refused->empty())
        return;
    auto init = reinterpret_cast<TambyInitProc>(reinterpret_cast<void*>(ClientProc("TambyInit")));
    auto term = reinterpret_cast<TambyTermProc>(reinterpret_cast<void*>(ClientProc("TambyTerm")));
    ASSERT_TRUE(init && term);
    ASSERT_EQ(TAMBY_OK, init());
    for (const Refused& again : *refused)
        EXPECT_FALSE(Failed(again.release, CallRelease(again.release, again.handle)))
            << releases[again.release].name << " of " << again.handle << ", repeated";
    refused->clear();
    EXPECT_EQ(TAMBY_OK, term());
}

void ImportFixture::SetUp()
{
    ASSERT_TRUE(support::CreateClient(&client, "tessik"));
    support::UseClientSettings(client);
    boxes.emplace();
    violations.emplace();
}

void ImportFixture::TearDown()
{
    TermTessik();
    boxes.reset();
    EXPECT_EQ(0, violations->Count()) << "access violations raised during the test";
    violations.reset();
}

void ImportFixture::Build(const std::string& name, const json& database)
{
    std::string message;
    ASSERT_TRUE(support::BuildDatabase(client.dataDir + "\\" + name, database.dump(), &message)) << message;
}

void ImportFixture::Settings(const std::string& iniExtra)
{
    ASSERT_TRUE(support::WriteClientSettings(client, iniExtra));
}

int ImportFixture::Make(const std::string& file, const std::string& view, DWORD* columns, DWORD* rows,
                     const std::string& server)
{
    int result = MakeRangeFromView(server.c_str(), file.c_str(), view.c_str(), columns, rows);
    // A failed check marks the test but does not stop it; the export's result is returned either
    // way.
    ExpectNothingHeld("MakeRangeFromView");
    return result;
}

int ImportFixture::Get(ViewCellTable** table)
{
    int result = GetViewEntry(table);
    ExpectNothingHeld("GetViewEntry");
    return result;
}

int ImportFixture::Term()
{
    int result = TermTessik();
    ExpectNothingHeld("TermTessik");
    return result;
}

// When a call fails, the later fields keep their defaults: get stays -1 if Make failed, and the
// table stays empty. Term runs in every case, after the copy, so the result holds no pointer into
// the library's table.
ImportResult ImportFixture::Import(const std::string& file, const std::string& view)
{
    ImportResult result;
    result.make = Make(file, view, &result.columns, &result.rows);
    if (result.make == TESSIK_OK) {
        ViewCellTable* table = nullptr;
        result.get = Get(&table);
        if (result.get == TESSIK_OK)
            result.table = CopyTable(table, result.rows, result.columns);
    }
    EXPECT_EQ(0, Term());
    return result;
}

}  // namespace tessiktest
