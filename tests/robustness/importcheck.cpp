// The checked import.
#include "importcheck.h"

#include <cstring>

#include "calltrace.h"
#include "tests/support/dialog.h"

namespace robust {

namespace {

// What the count arguments hold before the call: a failing MakeRangeFromView must not
// write them.
const DWORD kUnwritten = 0xA5A5A5A5;
// No dialog of the import has this caption: the driver only catches message boxes.
const char kNoDialog[] = "\x01robustness: no dialog";

// Whether result is a code of the results' table that the call gives (GetViewEntry only
// some of them).
bool Known(int result, bool fromGet)
{
#define RESULT_GIVEN(name, code, meaning, givenByGet, exitCode, words) \
    if (result == name && (!fromGet || givenByGet))                   \
        return true;
    TESSIK_RESULTS(RESULT_GIVEN)
#undef RESULT_GIVEN
    return false;
}

}  // namespace

bool ImportChecker::Start()
{
    // GetModuleHandleA does not load anything, so Tessik must already be in the process when Start
    // is called.
    tessik = GetModuleHandleA("Tessik.dll");
    if (!tessik || !ModuleBlocks::Watch(tessik))
        return false;
    // The client is bound before its module is watched below, because client.Module() depends on
    // it.
    client.Use(BoundClientLibrary(tessik));
    // The library's own frees are then validated block by block too.
    TAMBY_DIAGNOSTICS probe;
    return ModuleBlocks::Watch(client.Module()) && client.Read(&probe);
}

ImportOutcome ImportChecker::Run(const ImportArguments& arguments, Report& report, DWORD failCall, bool boxesAllowed)
{
    return Walk(arguments, report, failCall, boxesAllowed, nullptr, nullptr);
}

ImportOutcome ImportChecker::Run(const ImportArguments& arguments, Report& report, void (*between)(void*),
                                 void* context)
{
    return Walk(arguments, report, 0, false, between, context);
}

// Compares the library's counters with base and then moves base forward, so each export answers
// only for its own growth. Something left by MakeRangeFromView is not reported again after
// GetViewEntry.
void ImportChecker::CheckHeld(const char* after, Report& report, DWORD failCall, TAMBY_DIAGNOSTICS* base)
{
    TAMBY_DIAGNOSTICS now;
    client.Read(&now);
    std::string growth = HeldGrowth(*base, now);
    if (!growth.empty() && !RefusedReleaseKept(failCall, *base, now))
        report.Leak("the client library holds " + growth + " after " + after);
    std::string refused = RefusedBeyondFault(failCall, *base, now);
    if (!refused.empty())
        report.Refused(refused + " in " + after);
    *base = now;
}

// The checks build on each other: ownership comes before the header is read, and the header before
// the slots, since slotCount bounds the loop. An import of 3 rows and 2 columns must have 6 slots.
void ImportChecker::CheckTable(const ViewCellTable* table, const ImportOutcome& outcome, Report& report)
{
    if (!table || !ModuleBlocks::Owns(tessik, table)) {
        report.Problem("GetViewEntry gave 0 without a table of its own");
        return;
    }
    static const BYTE zeros[sizeof table->reserved] = {};
    if (table->headerSize != TESSIK_TABLE_HEADER_SIZE || table->zero != 0 ||
        table->slotCount != outcome.rows * outcome.columns || memcmp(table->reserved, zeros, sizeof zeros) != 0) {
        report.Problem("the table header is not 20, 0, rows x columns, zeros");
        return;
    }
    for (DWORD i = 0; i < table->slotCount; ++i) {
        const char* cell = table->slots[i];
        // A null slot is a cell without content and is allowed.
        if (!cell)
            continue;
        if (!ModuleBlocks::Owns(tessik, cell)) {
            report.Problem("slot " + std::to_string(i) + " is not a cell block of Tessik's");
            return;
        }
        // Looking one byte past the limit tells a text of exactly 512 bytes, which passes, from a
        // longer or unterminated one, which stops at 513.
        size_t length = strnlen(cell, TESSIK_CELL_MAX + 1);
        if (length > TESSIK_CELL_MAX || (cell[0] != TESSIK_LABEL_PREFIX && cell[0] != TESSIK_NUMBER_PREFIX)) {
            report.Problem("slot " + std::to_string(i) + " is not a cell text of at most 512 bytes");
            return;
        }
    }
}

ImportOutcome ImportChecker::Walk(const ImportArguments& a, Report& report, DWORD failCall, bool boxesAllowed,
                                  void (*between)(void*), void* context)
{
    ImportOutcome outcome;
    TAMBY_DIAGNOSTICS base;
    client.Read(&base);
    DWORD faultsBefore = base.faults;
    size_t blocksBefore = ModuleBlocks::Live(tessik);
    support::DialogDriver boxes(kNoDialog);
    boxes.Run([&] {
        DWORD columns = kUnwritten, rows = kUnwritten;
        outcome.make = MakeRangeFromView(a.server, a.file, a.view, a.nullColumns ? nullptr : &columns,
                                         a.nullRows ? nullptr : &rows);
        if (!Known(outcome.make, false))
            report.Problem("MakeRangeFromView gave " + std::to_string(outcome.make));
        if (outcome.make != TESSIK_OK && (columns != kUnwritten || rows != kUnwritten))
            report.Problem("a failing MakeRangeFromView wrote the counts");
        CheckHeld("MakeRangeFromView", report, failCall, &base);
        if (outcome.make != TESSIK_OK) {
            if (ModuleBlocks::Live(tessik) != blocksBefore)
                report.Leak("a failing MakeRangeFromView keeps blocks");
        } else {
            outcome.columns = columns;
            outcome.rows = rows;
            if (columns > TESSIK_MAX_COLUMNS || rows < 2 || rows > TESSIK_MAX_ROWS)
                report.Problem("MakeRangeFromView gave 0 with " + std::to_string(columns) + " columns and " +
                               std::to_string(rows) + " rows");
            if (between)
                between(context);
            ViewCellTable* table = nullptr;
            outcome.get = GetViewEntry(a.nullTable ? nullptr : &table);
            if (!Known(outcome.get, true))
                report.Problem("GetViewEntry gave " + std::to_string(outcome.get));
            CheckHeld("GetViewEntry", report, failCall, &base);
            if (outcome.get == TESSIK_OK) {
                CheckTable(table, outcome, report);
                if (table && outcome.rows >= 2 && outcome.columns >= 1 && table->slots[1])
                    outcome.firstCell = table->slots[1];
                if (GetViewEntry(&table) != TESSIK_FAILED)
                    report.Problem("a second GetViewEntry did not give 5");
            }
        }
        if (TermTessik() != 0 || TermTessik() != 0)
            report.Problem("TermTessik did not give 0");
        if (ModuleBlocks::Live(tessik) != blocksBefore)
            report.Leak("Tessik keeps " + std::to_string(ModuleBlocks::Live(tessik) - blocksBefore) +
                        " blocks after TermTessik");
    });
    report.Outcome("make " + std::to_string(outcome.make) +
                   (outcome.get >= 0 ? ", get " + std::to_string(outcome.get) : std::string()));
    outcome.boxes = boxes.boxes.size();
    if (!boxesAllowed && !boxes.boxes.empty())
        report.Problem("a message box: " + boxes.boxes.front().caption);
    TAMBY_DIAGNOSTICS after;
    client.Read(&after);
    outcome.faults = after.faults - faultsBefore;
    return outcome;
}

}  // namespace robust
