// The campaigns on database files and on what the library hands Tessik.
#include <windows.h>

#include "campaigns.h"
#include "dblayout.h"
#include "fixtures.h"
#include "handout.h"
#include "importcheck.h"
#include "libraryprobe.h"
#include "mutator.h"
#include "tambylib/format/tambyformat.h"
#include "tests/support/scratch.h"

namespace robust {

namespace {

// Builds one sound fixture database, then runs numbered cases against it. The three file campaigns
// each mutate a fresh copy of the base bytes, differing in the byte range and the fields they
// offer the mutator, and pass it to RunFileCase. HandOutCampaign leaves the file untouched and
// alters what Tessik receives through its patched imports instead. Mutators are built from the
// seed and the case number alone, so the pair in a reported name is enough to repeat a case.
const char kCaseFile[] = "case.tdb";

// The offsets in layout index into bytes, so the two belong together. Cases mutate a copy of bytes
// and leave this pair unchanged for the next one.
struct Base {
    std::string bytes;
    DbLayout layout;
};

bool MakeBase(const support::TestClient& client, Base* base, Report& report)
{
    base->bytes = DatabaseBytes(ImportFixture(), client.dataDir + "\\base.tdb");
    if (base->bytes.empty() || !ParseLayout(base->bytes, &base->layout)) {
        report.Problem("the fixture database cannot be built or read back");
        return false;
    }
    return true;
}

// Seed 12 and case 7 of the design campaign give "design seed 12 case 7".
std::string CaseName(const char* campaign, const Campaign& run, uint32_t i)
{
    return std::string(campaign) + " seed " + std::to_string(run.seed) + " case " + std::to_string(i);
}

// Writes the mutated file and runs both layers on it: the library's own walk, then a
// whole import (by name or by alias).
void RunFileCase(const support::TestClient& client, ImportChecker& checker, const std::string& bytes, Mutator& m,
                 Report& report)
{
    // After a failed write the previous case's file may still be there, and running on would test
    // it under this case's name.
    if (!support::WriteBytes(client.dataDir + "\\" + kCaseFile, bytes)) {
        report.Problem("the case file cannot be written");
        return;
    }
    // Drawn from the case's own mutator after its mutations, so the choice between name and alias
    // repeats with the seed as well.
    const char* view = m.Chance(20) ? kFixtureViewAlias : kFixtureView;
    // The probe needs the bytes just written, because it looks up in them what the library hands
    // out.
    ProbeDatabase(kCaseFile, view, bytes, checker.Client(), report);
    ImportArguments arguments;
    arguments.file = kCaseFile;
    arguments.view = view;
    // The outcome is dropped: a mutated file may give any documented code, and the checker itself
    // reports what breaks its rules.
    checker.Run(arguments, report);
}

}  // namespace

void DatabaseFileCampaign(const support::TestClient& client, ImportChecker& checker, const Campaign& run,
                          Report& report)
{
    Base base;
    if (!MakeBase(client, &base, report))
        return;
    // The header's file size field is not among these; it is handled separately once the mutations
    // are done.
    const std::vector<Field> header = {
        {tambyfmt::kHeaderVersion, 2, false, "format version"},
        {tambyfmt::kHeaderDirectoryOffset, 4, false, "directory offset"},
        {tambyfmt::kHeaderDirectoryCount, 4, false, "directory count"},
        {tambyfmt::kHeaderNamesOffset, 4, false, "names offset"},
        {tambyfmt::kHeaderNamesCount, 4, false, "names count"},
        {tambyfmt::kHeaderSpecialsOffset, 4, false, "specials offset"},
        {tambyfmt::kHeaderNamesLength, 4, false, "names length"},
    };
    for (uint32_t i = 0; i < run.cases; ++i) {
        Mutator m(run.seed, i);
        std::string bytes = base.bytes;
        // The case opens under its bare name and is renamed once the applied mutations are known,
        // before the library sees the file.
        report.Case(CaseName("database file", run, i));
        std::string applied = m.Several(&bytes, 0, bytes.size(), header, true);
        // Half the files whose size changed say so in their header, so that reading
        // goes on past the first check.
        if (bytes.size() != base.bytes.size() && bytes.size() >= tambyfmt::kHeaderSize && m.Chance(50)) {
            // The size field lies in the header, so a file cut shorter than kHeaderSize has no
            // room for it and is left alone.
            PutDword(&bytes, tambyfmt::kHeaderFileSize, static_cast<unsigned long>(bytes.size()));
            applied += "; size field follows";
        }
        report.Rename(CaseName("database file", run, i) + ": " + applied);
        RunFileCase(client, checker, bytes, m, report);
    }
}

void DesignFileCampaign(const support::TestClient& client, ImportChecker& checker, const Campaign& run,
                        Report& report)
{
    Base base;
    if (!MakeBase(client, &base, report))
        return;
    const DbLayout& layout = base.layout;
    std::vector<Field> fields = DesignFields(base.bytes.substr(layout.valueAt, layout.valueLength));
    // DesignFields saw only the value, so its offsets count from the value's start: with valueAt
    // 1000, a field at 2 moves to 1002. The two fields added below are already file offsets and
    // must stay out of this loop.
    for (Field& field : fields)
        field.at += layout.valueAt;
    fields.push_back({layout.itemAt, 2, false, "item name length"});
    fields.push_back({layout.itemAt + 4, 4, false, "item value length"});
    for (uint32_t i = 0; i < run.cases; ++i) {
        Mutator m(run.seed, i);
        std::string bytes = base.bytes;
        report.Case(CaseName("design", run, i));
        // The range runs from the item record to the end of its value, which leaves the rest of
        // the file as the fixture has it.
        std::string applied = m.Several(&bytes, layout.itemAt, layout.valueAt + layout.valueLength, fields, false);
        report.Rename(CaseName("design", run, i) + ": " + applied);
        RunFileCase(client, checker, bytes, m, report);
    }
}

void EntryFileCampaign(const support::TestClient& client, ImportChecker& checker, const Campaign& run,
                       Report& report)
{
    Base base;
    if (!MakeBase(client, &base, report))
        return;
    const DbLayout& layout = base.layout;
    // Unlike the design fields, these are taken from the whole file and need no shift.
    std::vector<Field> fields = EntryFields(base.bytes, layout.entries);
    for (uint32_t i = 0; i < run.cases; ++i) {
        Mutator m(run.seed, i);
        std::string bytes = base.bytes;
        report.Case(CaseName("entries", run, i));
        // front() requires at least one entry in the fixture's layout.
        std::string applied = m.Several(&bytes, layout.entries.front(), layout.entriesEnd, fields, false);
        report.Rename(CaseName("entries", run, i) + ": " + applied);
        RunFileCase(client, checker, bytes, m, report);
    }
}

void HandOutCampaign(const support::TestClient& client, ImportChecker& checker, const Campaign& run, Report& report)
{
    Base base;
    if (!MakeBase(client, &base, report) || !support::WriteBytes(client.dataDir + "\\" + kCaseFile, base.bytes))
        return;
    if (!InstallHandOut(checker.Tessik())) {
        report.Problem("Tessik's imports cannot be patched");
        return;
    }
    // Repeated targets are weights: entries, design and answer each have two of the eight places,
    // the entry count and the design length one each.
    const HandOutPlan::Target targets[] = {HandOutPlan::kEntries, HandOutPlan::kEntries, HandOutPlan::kEntryCount,
                                           HandOutPlan::kDesign,  HandOutPlan::kDesign,  HandOutPlan::kDesignLength,
                                           HandOutPlan::kAnswer,  HandOutPlan::kAnswer};
    for (uint32_t i = 0; i < run.cases; ++i) {
        Mutator m(run.seed, i);
        HandOutPlan plan;
        plan.target = targets[m.Below(sizeof targets / sizeof targets[0])];
        plan.mutator = &m;
        plan.answerAt = 1 + m.Below(80);  // an import makes about 70 such calls
        report.Case(CaseName("handed out", run, i));
        ImportArguments arguments;
        arguments.file = kCaseFile;
        arguments.view = kFixtureView;
        // The hooks work on this local plan through the pointer and fill in its results, so it
        // must be withdrawn before the plan goes out of scope at the end of the iteration.
        SetHandOutPlan(&plan);
        ImportOutcome outcome = checker.Run(arguments, report);
        SetHandOutPlan(nullptr);
        report.Rename(CaseName("handed out", run, i) + ": " + (plan.applied.empty() ? "nothing" : plan.applied));
        // Set during the run when the change made must not go unnoticed by Tessik; other changes
        // may end in any documented code.
        if (plan.mustFail && outcome.make != TESSIK_FAILED)
            report.Problem("MakeRangeFromView gave " + std::to_string(outcome.make) + ", not 5");
        if (plan.leftLocked)
            report.Leak("the design value was still locked when its note was closed");
    }
}

}  // namespace robust
