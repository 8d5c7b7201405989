// Helpers of the Tessik tests: a client with databases built from JSON, the three
// exports called with a check of the client's diagnostics after each one, a copy of
// the cell table, and a catcher that records and closes message boxes.
#ifndef TESTS_SUPPORT_IMPORTFIXTURE_H
#define TESTS_SUPPORT_IMPORTFIXTURE_H

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "accessviolations.h"
#include "client.h"
#include "corvane/client/tambyapi.h"
#include "importtable.h"
#include "tambylib/tambydiag.h"
#include "tessik/tessik.h"

namespace tessiktest {

using nlohmann::json;

// JSON pieces for tambymkdb (texts are UTF-8).
json Column(const std::string& title, std::optional<std::string> formula = std::nullopt, int flags = 0);
json View(const std::string& name, const json& columns, const json& entries);
// Values as a list: a braced list of one json object would be that object, not an array.
json Entry(const std::vector<json>& values, int level = 0);
json Text(const std::string& utf8);
json Number(double value);
json Database(const json& views);

// What the client holds right now; every count 0 when nothing is open.
TAMBY_DIAGNOSTICS Diagnostics();
// Resets the client's call, allocation and fault counters.
void ResetDiagnostics();
// Fails the test (with the step's name) when the client holds anything.
void ExpectNothingHeld(const std::string& after);

// A copy of a ViewCellTable: slots in column-major order, nullopt for a null slot.
struct Table {
    DWORD rows = 0;
    DWORD columns = 0;
    WORD headerSize = 0;
    WORD zero = 0xFFFF;
    DWORD slotCount = 0;
    std::vector<std::optional<std::string>> slots;
    // Row and column from 1, row 1 = titles.
    const std::optional<std::string>& At(DWORD row, DWORD column) const;
    // One row as texts, "<null>" for a null slot.
    std::vector<std::string> Row(DWORD row) const;
};
Table CopyTable(const ViewCellTable* table, DWORD rows, DWORD columns);
// The table's slots as CopyTable keeps them, read in place and checking nothing (so
// any thread may read them).
std::vector<std::optional<std::string>> CopySlots(const ViewCellTable* table);

struct ImportResult {
    int make = -1;
    DWORD columns = 0;
    DWORD rows = 0;
    int get = -1;
    Table table;
};

// The long-cell warning box as any code page should show it: its caption, and its text
// naming the log file at path.
extern const wchar_t kLongCellWarningCaption[];
std::wstring LongCellWarningText(const std::wstring& path);

// Records the caption and text of every message box on this thread and presses OK.
class MessageBoxCatcher {
public:
    MessageBoxCatcher();
    ~MessageBoxCatcher();
    struct Box {
        std::string caption;  // as GetWindowTextA reads them
        std::string text;
        std::wstring wideCaption;  // as GetWindowTextW reads them
        std::wstring wideText;
        LONG style;
    };
    const std::vector<Box>& Boxes() const;

private:
    HHOOK hook_;
};

// Tessik's imports of client calls (by ordinal) pointed elsewhere while the object
// lives; each is put back when it goes.
class ClientCallPatches {
public:
    // Points Tessik's import of the call of ordinal at replacement; the call's real
    // function, null when Tessik does not import it so.
    void* Patch(WORD ordinal, void* replacement);
    // Puts every import back now.
    void Clear() { patches_.clear(); }

private:
    std::vector<std::unique_ptr<support::SlotPatch>> patches_;
};

// Notes the releases (close, free, unlock) that the client refuses Tessik while it is
// installed, such as those an injected fault makes fail, and repeats them on request,
// so that a test leaves the client holding nothing whatever its faults left there.
class RefusedReleases {
public:
    RefusedReleases();  // points Tessik's imports of the release calls here
    ~RefusedReleases();
    RefusedReleases(const RefusedReleases&) = delete;
    RefusedReleases& operator=(const RefusedReleases&) = delete;
    bool Installed() const;
    // Repeats the releases noted so far, in their order, in a run time of its own.
    void Repeat();

private:
    ClientCallPatches patches_;
};

// A client of its own for each test, with the catcher installed; no access violation
// may be raised during the test, not even one that the code raising it swallows.
class ImportFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds dataDir\name from the JSON; name is then the file argument of an import.
    void Build(const std::string& name, const json& database);
    // Rewrites tamby.ini with these extra settings.
    void Settings(const std::string& iniExtra);

    // The exports, each followed by the diagnostics check.
    int Make(const std::string& file, const std::string& view, DWORD* columns, DWORD* rows,
             const std::string& server = std::string());
    int Get(ViewCellTable** table);
    int Term();
    // MakeRangeFromView, GetViewEntry when it returned 0, a copy of the table, TermTessik.
    ImportResult Import(const std::string& file, const std::string& view);

    support::TestClient client;
    std::optional<MessageBoxCatcher> boxes;
    std::optional<support::AccessViolations> violations;
};

}  // namespace tessiktest

#endif
